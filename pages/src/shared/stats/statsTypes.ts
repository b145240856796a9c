// The statistics service's replies as they come over the wire: one record per endpoint and its
// parts. Fields may be missing or of another type in a real reply; readers check what they use.

/** A row of /api/champions; a champion may have one row per position. */
export interface ChampionStatsRow {
  championId: number;
  position: string;
  games: number;
  wins: number;
  winRate: number;
  pickRate: number;
  banRate: number;
}

export interface MatchupRow {
  opponentId: number;
  games: number;
  wins: number;
  winRate: number;
}

export interface RunePageStats {
  primaryStyleId: number;
  subStyleId: number;
  /** Keystone, three primary runes, two secondary runes, three stat shards. */
  perkIds: number[];
  games: number;
  winRate: number;
}

export interface SpellPairStats {
  spellIds: number[];
  [key: string]: unknown;
}

export interface ItemStats {
  itemId: number;
  games: number;
  wins: number;
  winRate: number;
}

export interface SkillStats {
  /** The first three skill points in order, for example "QEW". */
  start: string;
  /** "Q", "W", "E" in the order they are maxed. */
  maxOrder: string[];
  winRate: number;
  games: number;
}

export interface StarterStats {
  items: number[];
  games: number;
  winRate: number;
}

export interface SetupStats {
  keystone: number;
  subStyleId: number;
  items: number[];
  games: number;
  winRate: number;
}

/** A detail-shaped section: the games against one opponent, or of one-trick players. */
export interface DetailSection {
  games: number;
  winRate: number;
  items?: ItemStats[];
  runes?: RunePageStats[];
  spells?: SpellPairStats[];
  [key: string]: unknown;
}

export interface OtpSection extends DetailSection {
  players: number;
}

/** The reply of /api/champions/{championKey}. */
export interface ChampionDetail {
  games: number;
  winRate: number;
  pickRate: number;
  banRate: number;
  position: string;
  patches?: string[];
  patch?: string;
  matchups?: MatchupRow[];
  matchup?: DetailSection | null;
  otp?: OtpSection;
  runes?: RunePageStats[];
  spells?: SpellPairStats[];
  items?: ItemStats[];
  skills?: SkillStats;
  starters?: StarterStats[];
  setups?: SetupStats[];
  [key: string]: unknown;
}

export interface SlotOptionRow {
  itemId: number;
  games: number;
  wins: number;
  pickRate: number;
}

/** The reply of /api/champions/{championKey}/slot. */
export interface SlotOptions {
  games: number;
  winRate: number;
  options: SlotOptionRow[];
  mains?: number;
  [key: string]: unknown;
}

export type SlotMode = "general" | "vs" | "otp";

/** The reply of /api/jungle-path/{championKey}: camp keys in order, "enemy:" on the far side. */
export interface JunglePath {
  steps: string[];
  games?: number;
  share?: number;
  scope?: string;
  [key: string]: unknown;
}

export interface PatchChangeDetail {
  title: string;
  lines: string[];
}

export interface GamesWins {
  games: number;
  wins: number;
}

export interface PatchChampionChange {
  name: string;
  championId?: number;
  verdict: "buff" | "nerf" | "adjust";
  summary: string;
  context?: string;
  details: PatchChangeDetail[];
  winRate?: { now: GamesWins; before: GamesWins };
}

/** The reply of /api/patch. */
export interface PatchNotesReport {
  patch: string;
  champions: PatchChampionChange[];
}

export interface QueueHealth {
  queue: number;
  patch: string;
  matches: number;
}

/** The reply of /api/health. */
export interface HealthReport {
  queues: QueueHealth[];
}

/** The reply of /api/pool/{championKey}. */
export interface PoolAdvice {
  weakTo: { opponentId: number; winRate: number }[];
  picks: { championId: number; score: number }[];
}

/** An element of the `groups` list of /api/premades. */
export interface PremadeGroup {
  riotIds: string[];
  sharedGames: number;
}

export interface LaneCounts<T> {
  top: T;
  mid: T;
  bot: T;
}

/** The reply of /api/scout. */
export interface ScoutReport {
  games: number;
  wins: number;
  position: string;
  avgCs10: number | null;
  earlyDeathGames: number;
  firstBloodGames: number;
  startSide: { top: number; bot: number };
  gankShare: LaneCounts<number | null>;
  roamsPerGame: number;
  roamTargets: LaneCounts<number | null>;
  [key: string]: unknown;
}

export interface Combo {
  name: string;
  sequence: string[];
  when: string;
}

/** The reply of /api/combos/{championKey}. */
export interface CombosReport {
  combos: Combo[];
  tip?: string;
}

export type MapArea = "top" | "mid" | "bot" | "jungle" | "base";

export interface InsightDeath {
  x: number;
  y: number;
  minute: number;
  area: MapArea;
}

export interface RecallPoint {
  minute: number;
  gold: number;
}

export interface InsightMatchup {
  opponentId: number;
  games: number;
  wins: number;
  earlyDeaths: number;
  csDiff10: number | null;
}

/** The reply of /api/insights. */
export interface Insights {
  games: number;
  deaths: InsightDeath[];
  deathPattern: { share: number; area: MapArea; phase: "early" | "mid" | "late" } | null;
  recalls: {
    first: RecallPoint | null;
    avgGold: number | null;
    opponentFirst: RecallPoint | null;
    opponentAvgGold: number | null;
    laterThanOpponent: number | null;
  };
  matchups: InsightMatchup[];
}

/** An element of the list /api/mastery returns. */
export interface MasteryEntry {
  championId: number;
  level: number;
  points: number;
}

/** The reply of /api/benchmarks/{championKey}: per-minute averages. */
export interface Benchmarks {
  cs: number;
  vision: number;
  takedowns: number;
  deaths: number;
  damage: number;
  /** "champion" when the averages are of players on this champion, otherwise of the role. */
  scope: string;
}
