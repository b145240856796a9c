// The game mode, read once from what the client's game flow and the live game say, and the one
// table of what Brindleway offers in each kind of mode. Every surface that depends on the mode
// (overlays, build advice, statistics, imports, the lane board, the minimap, history scores)
// asks here; a mode this table does not know gets nothing that would need a known mode.

/** The kinds of mode, each with its own row in `modeSurfaces`. */
export type ModeKind =
  "rift" | "aram" | "riftEvent" | "nexusBlitz" | "arena" | "swarm" | "tft" | "practice" | "unknown";

/** Which statistics stand for a mode's games: those of Summoner's Rift, of ARAM, or none. */
export type StatsFamily = "rift" | "aram" | null;

/** What Brindleway offers in a kind of mode. */
export interface ModeSurfaces {
  /** A game of League's own: the champions, items and map of the live data are the player's. */
  league: boolean;
  /** The overlay windows show during the game. */
  overlays: boolean;
  /** Item advice (what to buy, the build options, the starting items). */
  buildAdvice: boolean;
  stats: StatsFamily;
  /** Champion select may write a rune page, the summoner spells and an item set. */
  runes: boolean;
  spells: boolean;
  itemSet: boolean;
  /** The lanes: the lane board, team gold, scouting of lane opponents. */
  laneBoard: boolean;
  /** The minimap's jungle timers and path. */
  minimap: boolean;
  /** The jungler's first clear on the minimap: the statistics service has it from ranked games
   * of the Rift only, so it stands only for the Rift's own pace of the jungle. */
  junglePath: boolean;
  /** Minions and jungle camps give a creep score worth showing. */
  creepScore: boolean;
  /** Games of the mode are scored against per-minute benchmarks in the history. */
  scoring: boolean;
  /** Kills and deaths are of players against players, so a KDA ratio means something. */
  versusPlayers: boolean;
}

const none: ModeSurfaces = {
  league: true,
  overlays: false,
  buildAdvice: false,
  stats: null,
  runes: false,
  spells: false,
  itemSet: false,
  laneBoard: false,
  minimap: false,
  junglePath: false,
  creepScore: false,
  scoring: false,
  versusPlayers: true,
};

const rift: ModeSurfaces = {
  league: true,
  overlays: true,
  buildAdvice: true,
  stats: "rift",
  runes: true,
  spells: true,
  itemSet: true,
  laneBoard: true,
  minimap: true,
  junglePath: true,
  creepScore: true,
  scoring: true,
  versusPlayers: true,
};

/** The table. Rotating modes on the Rift keep the game's own advice and the imports of the
 * client's pages, but have no statistics of their own: nothing comes from ranked games. */
export const modeSurfaces: Readonly<Record<ModeKind, ModeSurfaces>> = {
  rift,
  // The Howling Abyss has minions but no jungle of the Rift's.
  aram: { ...rift, stats: "aram", junglePath: false },
  // URF and its kin run the Rift's camps at a pace of their own, with no statistics of it.
  riftEvent: { ...rift, stats: null, itemSet: false, junglePath: false, scoring: false },
  nexusBlitz: {
    ...rift,
    stats: null,
    itemSet: false,
    laneBoard: false,
    minimap: false,
    junglePath: false,
    scoring: false,
  },
  // Arena: augments in place of rune pages, items of its own, eight teams of two; no minions.
  arena: { ...none, overlays: true },
  // Swarm: players against computer enemies, no shop, no rune pages, no creep score.
  swarm: { ...none, versusPlayers: false },
  tft: { ...none, league: false, versusPlayers: false },
  // The Practice Tool, customs, games against bots and the tutorial: no fair benchmark.
  practice: { ...rift, scoring: false },
  unknown: none,
};

/** What a mode is read from; each field may be missing or odd. */
export interface ModeFacts {
  queueId?: unknown;
  gameMode?: unknown;
  mapId?: unknown;
  custom?: unknown;
}

/** A game's mode as read. */
export interface GameMode {
  kind: ModeKind;
  /** The mode's name as a player knows it. */
  name: string;
  /** The client's queue id as sent (-1 or 0 for a custom game), null when it is not known. */
  queue: number | null;
  /** A custom game (the Practice Tool included). */
  custom: boolean;
}

const riftQueues = new Set([400, 420, 430, 440, 480, 490, 700]);
const aramQueues = new Set([450, 720]);
const tftQueues = new Set([1090, 1100, 1130, 1160]);
const eventNames: Readonly<Record<string, string>> = {
  URF: "URF",
  ARURF: "All Random URF",
  ONEFORALL: "One for All",
  ULTBOOK: "Ultimate Spellbook",
};
const eventQueues: Readonly<Record<number, string>> = {
  1900: "URF",
  900: "ARURF",
  1020: "ONEFORALL",
  1400: "ULTBOOK",
};

const isBotsQueue = (queue: number) => queue >= 830 && queue <= 899;

const names: Readonly<Record<ModeKind, string>> = {
  rift: "Summoner's Rift",
  aram: "ARAM",
  riftEvent: "URF",
  nexusBlitz: "Nexus Blitz",
  arena: "Arena",
  swarm: "Swarm",
  tft: "Teamfight Tactics",
  practice: "Custom game",
  unknown: "this mode",
};

const kindsByMap: Readonly<Record<number, ModeKind>> = {
  11: "rift",
  12: "aram",
  21: "nexusBlitz",
  22: "tft",
  30: "arena",
  33: "swarm",
};

const wholeNumber = (value: unknown): number | null =>
  typeof value === "number" && Number.isSafeInteger(value) ? value : null;

interface Kind {
  kind: ModeKind;
  name?: string;
}

/** The kind a queue id stands for; undefined for a queue this table does not know. */
function kindOfQueue(queue: number): Kind | undefined {
  if (riftQueues.has(queue)) return { kind: "rift" };
  if (aramQueues.has(queue)) return { kind: "aram" };
  if (tftQueues.has(queue)) return { kind: "tft" };
  if (Object.hasOwn(eventQueues, queue)) {
    return { kind: "riftEvent", name: eventNames[eventQueues[queue]] };
  }
  if (queue === 1300) return { kind: "nexusBlitz" };
  if (queue === 1700) return { kind: "arena" };
  if (queue >= 1810 && queue <= 1840) return { kind: "swarm" };
  if (isBotsQueue(queue)) return { kind: "practice", name: "Co-op vs. AI" };
  return undefined;
}

/** The kind a game mode name stands for, refined by the queue and the custom flag. */
function kindOfGameMode(
  mode: string,
  queue: number | null,
  custom: boolean,
  map: number | null,
): Kind {
  switch (mode) {
    case "CLASSIC":
      if (map !== null && map !== 11) return { kind: "unknown" };
      if (custom) return { kind: "practice" };
      if (queue !== null && isBotsQueue(queue)) return { kind: "practice", name: "Co-op vs. AI" };
      // A queue that is no Rift queue of the table is some other mode on the Rift.
      if (queue !== null && !riftQueues.has(queue)) return { kind: "unknown" };
      return { kind: "rift" };
    case "ARAM":
      return { kind: "aram" };
    case "NEXUSBLITZ":
      return { kind: "nexusBlitz" };
    case "CHERRY":
      return { kind: "arena" };
    case "STRAWBERRY":
      return { kind: "swarm" };
    case "TFT":
      return { kind: "tft" };
    case "PRACTICETOOL":
      return { kind: "practice", name: "Practice Tool" };
    case "TUTORIAL":
      return { kind: "practice", name: "Tutorial" };
    default:
      return Object.hasOwn(eventNames, mode)
        ? { kind: "riftEvent", name: eventNames[mode] }
        : { kind: "unknown" };
  }
}

/**
 * The mode of a game from what is known of it. The game mode's name decides when there is one
 * (the queue then tells customs and bots apart on the Rift); else a map that is one mode's own;
 * else the queue id; else, for a custom game or without either, the map. Anything the table
 * does not know is "unknown".
 */
export function readGameMode(facts: ModeFacts): GameMode {
  const queueId = wholeNumber(facts.queueId);
  const map = wholeNumber(facts.mapId);
  const usableMap = map !== null && map > 0 ? map : null;
  // The game flow gives -1 for a custom game, the match history 0.
  const custom = facts.custom === true || queueId === -1 || queueId === 0;
  const queue = queueId !== null && queueId > 0 ? queueId : null;
  const mode = typeof facts.gameMode === "string" ? facts.gameMode.trim().toUpperCase() : "";
  const byMap = usableMap !== null && Object.hasOwn(kindsByMap, usableMap);
  const mapKind = byMap ? kindsByMap[usableMap] : "unknown";
  let found: Kind;
  if (mode !== "") found = kindOfGameMode(mode, queue, custom, usableMap);
  // A map of one mode's own (all but the Rift) says more than a queue id.
  else if (queue !== null && !custom && (mapKind === "rift" || mapKind === "unknown")) {
    found = kindOfQueue(queue) ?? { kind: "unknown" };
  } else found = custom && mapKind === "rift" ? { kind: "practice" } : { kind: mapKind };
  return { kind: found.kind, name: found.name ?? names[found.kind], queue: queueId, custom };
}

/** The row of the table for a mode. */
export const surfacesOf = (mode: GameMode): ModeSurfaces => modeSurfaces[mode.kind];

const rankedSolo = 420;
const aram = 450;
const swiftplay = 480;

/** The statistics queue whose figures stand for the mode's games; null where none do.
 * Quickplay counts with Swiftplay. */
export function statsQueueOf(mode: GameMode): number | null {
  const family = surfacesOf(mode).stats;
  if (family === "aram") return aram;
  if (family !== "rift") return null;
  return mode.queue === swiftplay || mode.queue === 490 ? swiftplay : rankedSolo;
}

/** The matchmade queues whose players the statistics' averages fairly stand for. */
const benchmarked = new Set([400, 420, 430, 440, 450, 480, 490, 700]);

/**
 * The statistics queue whose per-minute benchmarks a game can fairly be compared with, or null
 * where none exists: a mode without scoring, a custom game, or a queue outside the matchmade
 * ones. A queue the client cannot tell (its game flow is gone) counts as the mode's own.
 */
export function benchmarkQueueOf(mode: GameMode): number | null {
  if (!surfacesOf(mode).scoring || mode.custom) return null;
  if (mode.queue !== null && !benchmarked.has(mode.queue)) return null;
  return statsQueueOf(mode);
}

/** The mode of a game of the history, which names only its queue. */
export const historyGameMode = (queueId: number): GameMode => readGameMode({ queueId });

/** What is known of a running game from its live data. */
export interface LiveModeFacts {
  gameMode?: unknown;
  mapNumber?: unknown;
}

/**
 * The mode of the running game: the live data's game mode and map, with the client's queue and
 * custom flag when the client is there and speaks of the same mode. Without live data (the port
 * silent) the client's facts alone; without a client the live data alone.
 */
export function runningGameMode(live: LiveModeFacts | null, client: ModeFacts | null): GameMode {
  if (!live) return readGameMode(client ?? {});
  const liveMode = typeof live.gameMode === "string" ? live.gameMode.trim() : "";
  const clientMode = typeof client?.gameMode === "string" ? client.gameMode.trim() : "";
  const same =
    client !== null && (clientMode === "" || liveMode === "" || sameText(clientMode, liveMode));
  const mapNumber = wholeNumber(live.mapNumber);
  return readGameMode({
    gameMode: liveMode || (same ? clientMode : ""),
    mapId: mapNumber !== null && mapNumber > 0 ? mapNumber : same ? client?.mapId : undefined,
    queueId: same ? client?.queueId : undefined,
    custom: same ? client?.custom : undefined,
  });
}

const sameText = (a: string, b: string) => a.toUpperCase() === b.toUpperCase();

/** Two reads of a mode that say the same. */
export const sameMode = (a: GameMode | null, b: GameMode | null): boolean =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.kind === b.kind &&
    a.name === b.name &&
    a.queue === b.queue &&
    a.custom === b.custom);
