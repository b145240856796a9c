// The statistics service's replies about one finished game as they come over the wire: the
// scoreboard of /api/match and the breakdown of /api/breakdown. Fields may be missing or of
// another type in a real reply; readers check what they use.

export interface BoardPlayerDetails {
  physicalDamage: number;
  magicDamage: number;
  trueDamage: number;
  multiKills: { double: number; triple: number; quadra: number; penta: number };
  healing: number;
  healingOnTeammates: number;
  goldSpent: number;
  wardsPlaced: number;
  wardsKilled: number;
  controlWards: number;
  ccSeconds: number;
  buildingDamage: number;
}

export interface BoardPlayer {
  name: string;
  tag: string;
  championId: number;
  level: number;
  spells: number[];
  keystone: number;
  subStyle: number;
  position: string;
  kills: number;
  deaths: number;
  assists: number;
  damage: number;
  damageTaken: number;
  gold: number;
  cs: number;
  visionScore: number;
  items: number[];
  killParticipation: number;
  details: BoardPlayerDetails;
}

export interface BoardTeam {
  teamId: number;
  win: boolean;
  kills: number;
  gold: number;
  objectives: {
    towers: number;
    dragons: number;
    barons: number;
    grubs: number;
    inhibitors: number;
  };
  bans: number[];
  players: BoardPlayer[];
}

/** The reply of /api/match/{matchId}. */
export interface MatchBoard {
  durationMin: number;
  teams: BoardTeam[];
}

export interface FactDeath {
  time: string;
  minute: number;
  killer: string;
  enemiesInvolved: number;
  area: string;
  levelDiff: number;
}

export interface KeyEvent {
  minute: number;
  kind: "dragon" | "baron" | "herald" | "grubs" | "atakhan" | "tower" | "inhibitor" | "fight";
  ally: boolean;
  kills?: { ally: number; enemy: number };
}

export interface ObjectiveCounts {
  towers: number;
  dragons: number;
  grubs: number;
  heralds: number;
  barons: number;
}

export interface MatchFacts {
  champion: { id: number; name: string };
  opponent: { id: number; name: string } | null;
  win: boolean;
  queueId: number;
  position: string;
  durationMin: number;
  stats: {
    kills: number;
    deaths: number;
    assists: number;
    killParticipation: number;
    cs: number;
    csPerMin: number;
    damage: number;
    damageShare: number;
    visionScore: number;
    wardsPlaced: number;
    controlWards: number;
  };
  lane: { cs10: number; oppCs10: number; goldDiff10: number } | null;
  goldCurve: { minute: number; team: number; lane: number | null }[];
  deaths: FactDeath[];
  keyEvents?: KeyEvent[];
  objectivesLostWhileDead: { what: string; time: string }[];
  unspentGold: { peak: number; from: string; to: string }[];
  objectives: { ally: ObjectiveCounts; enemy: ObjectiveCounts };
}

export interface ReviewPoint {
  point: string;
  evidence: string;
}

export interface CoachReview {
  headline: string;
  whyResult: string;
  hurt: ReviewPoint[];
  helped: ReviewPoint[];
  focusNext: string;
}

export type ReviewStatus = "disabled" | "daily-limit" | "refused" | "unavailable" | "invalid";

export interface Habit {
  flag: string;
  text: string;
  games: number;
  of: number;
}

/** The reply of /api/breakdown. */
export interface Breakdown {
  facts: MatchFacts;
  review: CoachReview | null;
  reviewStatus?: ReviewStatus;
  habits: Habit[];
}
