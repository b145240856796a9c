// The live game snapshot as the pages read it, and the rules that identify players, teams,
// champions and dragon killers in it.
import { figure } from "../ui/numberFormats";
import { isRecord } from "../basics/records";
import { lanePosition, positionOf } from "./positions";
import { joinRiotId } from "../ui/riotId";

export interface AbilityState {
  abilityLevel?: number;
  [key: string]: unknown;
}

export interface ActivePlayer {
  riotId?: string;
  summonerName?: string;
  currentGold: number;
  level: number;
  abilities?: Partial<Record<"Q" | "W" | "E" | "R", AbilityState>> & Record<string, unknown>;
  [key: string]: unknown;
}

export interface LiveItem {
  itemID: number;
  slot?: number;
  consumable?: boolean;
  count?: number;
  [key: string]: unknown;
}

export interface LiveScores {
  kills: number;
  deaths: number;
  assists: number;
  creepScore: number;
  wardScore?: number;
  [key: string]: unknown;
}

/** "ORDER" is the blue side (team 100), "CHAOS" the red side (team 200). */
export type LiveTeam = "ORDER" | "CHAOS" | (string & {});

export interface LivePlayer {
  riotId?: string;
  summonerName?: string;
  championName: string;
  rawChampionName?: string;
  team: LiveTeam;
  position?: string;
  level: number;
  items: LiveItem[];
  scores: LiveScores;
  [key: string]: unknown;
}

export interface LiveEvent {
  EventName: string;
  EventTime: number;
  DragonType?: string;
  KillerName?: string;
  InhibKilled?: string;
  InhibRespawned?: string;
  [key: string]: unknown;
}

export interface LiveGameInfo {
  gameTime: number;
  mapNumber: number;
  [key: string]: unknown;
}

export interface LiveGameData {
  activePlayer: ActivePlayer;
  allPlayers: LivePlayer[];
  events?: { Events?: LiveEvent[] } | null;
  gameData: LiveGameInfo;
  [key: string]: unknown;
}

interface Identified {
  riotId?: unknown;
  riotIdGameName?: unknown;
  riotIdTagLine?: unknown;
  summonerName?: unknown;
}

const someText = (value: unknown): value is string => typeof value === "string" && value !== "";

/**
 * A player's Riot ID: `riotId`, else the game name and tag line joined by "#" (the game has been
 * seen to send those two without `riotId`); undefined without either. The native purchase
 * watcher reads the same rule (src/overlay/purchase.cpp).
 */
export function liveRiotId(player: Identified): string | undefined {
  if (someText(player.riotId)) return player.riotId;
  return joinRiotId(player.riotIdGameName, player.riotIdTagLine) ?? undefined;
}

/** A player's identity: the Riot ID, else the summoner name. */
export function playerIdentity(player: Identified): string {
  return liveRiotId(player) ?? (someText(player.summonerName) ? player.summonerName : "");
}

const withoutTag = (name: string) => {
  const cut = name.indexOf("#");
  return cut >= 0 ? name.slice(0, cut) : name;
};

/** The names a player goes by: the summoner name, and the Riot ID when there is one. */
const namesOf = (player: Identified) => [player.summonerName, liveRiotId(player)].filter(someText);

/**
 * The `allPlayers` entry of the player on this computer, if any. The Riot ID decides when both
 * sides have one; otherwise the names, first as given, then without their "#tag", since the game
 * has been seen to give the active player's name with its tag and everyone else's without.
 * Letter case counts. pages/test/fixtures/live-identities.json holds the naming combinations,
 * which the native purchase watcher's test reads too.
 */
export function findActivePlayer(snapshot: LiveGameData): LivePlayer | undefined {
  const active: Identified = snapshot.activePlayer ?? {};
  const players = Array.isArray(snapshot.allPlayers) ? snapshot.allPlayers : [];
  const mine = namesOf(active);
  if (mine.length === 0) return undefined;
  const myRiotId = liveRiotId(active);
  const byName = (same: (a: string, b: string) => boolean) =>
    players.find((player) => {
      const theirs = liveRiotId(player);
      if (myRiotId !== undefined && theirs !== undefined) return myRiotId === theirs;
      return namesOf(player).some((name) => mine.some((me) => same(me, name)));
    });
  return byName((a, b) => a === b) ?? byName((a, b) => withoutTag(a) === withoutTag(b));
}

/**
 * Whether the snapshot is a spectator's: the game answers the active player with an error record
 * (and nobody's name) while `allPlayers` and the events are full.
 */
export function isSpectating(snapshot: LiveGameData): boolean {
  const active: Record<string, unknown> = snapshot.activePlayer ?? {};
  return typeof active.error === "string" && namesOf(active as Identified).length === 0;
}

/** 100 for the blue side ("ORDER"), 200 for the red side ("CHAOS"). */
export function teamNumber(team: LiveTeam): 100 | 200 | null {
  if (team === "ORDER") return 100;
  return team === "CHAOS" ? 200 : null;
}

export function enemiesOf(snapshot: LiveGameData, me: LivePlayer): LivePlayer[] {
  return snapshot.allPlayers.filter((player) => player.team !== me.team);
}

/** The enemy in the same lane position; none without one. */
export function laneOpponent(snapshot: LiveGameData, me: LivePlayer): LivePlayer | undefined {
  const mine = positionOf(me);
  if (mine === "") return undefined;
  return enemiesOf(snapshot, me).find((player) => positionOf(player) === mine);
}

/** The snapshot's event list; a missing record or list is empty. */
export function liveEvents(snapshot: LiveGameData): LiveEvent[] {
  return snapshot.events?.Events ?? [];
}

/** The team a "DragonKill" counts for, or null when its killer matches no player. */
export function dragonKillTeam(snapshot: LiveGameData, event: LiveEvent): LiveTeam | null {
  const killer = event.KillerName;
  if (!killer) return null;
  const credited = snapshot.allPlayers.find(
    (player) =>
      killer === player.riotId ||
      killer === player.summonerName ||
      killer === player.riotId?.split("#")[0],
  );
  return credited ? credited.team : null;
}

// ----- reading the game's snapshot ---------------------------------------------------------------

/** A number of the game's: a plausible one, else 0. */
const numberOf = (value: unknown): number => figure(value) ?? 0;

const recordOf = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});

const recordsOf = (list: unknown): Record<string, unknown>[] =>
  Array.isArray(list) ? list.filter(isRecord) : [];

/** The record with the named fields' numbers made plausible (0 when missing or odd) and the
 * named text fields left out unless they hold text. */
function shaped(
  raw: Record<string, unknown>,
  numbers: readonly string[],
  texts: readonly string[],
): Record<string, unknown> {
  const record: Record<string, unknown> = { ...raw };
  for (const key of numbers) record[key] = numberOf(raw[key]);
  for (const key of texts) if (typeof raw[key] !== "string") delete record[key];
  return record;
}

/** The record with its Riot ID in `riotId`, however the game sent it (`liveRiotId`). */
function withRiotId(raw: Identified, record: Record<string, unknown>): Record<string, unknown> {
  const riotId = liveRiotId(raw);
  if (riotId !== undefined) record.riotId = riotId;
  return record;
}

function readPlayer(raw: Record<string, unknown>): LivePlayer {
  const player = withRiotId(
    raw,
    shaped(raw, ["level"], ["riotId", "summonerName", "rawChampionName"]),
  );
  // Anything but the five lanes ("NONE", "") is no position, as if none were given.
  const position = lanePosition(raw.position);
  if (position !== "") player.position = position;
  else delete player.position;
  player.championName = typeof raw.championName === "string" ? raw.championName : "";
  player.team = typeof raw.team === "string" ? raw.team : "";
  player.items = recordsOf(raw.items).map((item) => shaped(item, ["itemID"], []));
  const scores = recordOf(raw.scores);
  const wardScore = "wardScore" in scores ? ["wardScore"] : [];
  player.scores = shaped(scores, ["kills", "deaths", "assists", "creepScore", ...wardScore], []);
  return player as LivePlayer;
}

const readSnapshots = new WeakMap<object, LiveGameData>();

/**
 * The game's snapshot with the shape the pages read: players, items and events that are no
 * records left out, figures that are missing, odd or beyond belief read as 0, names that are no
 * text left out (or empty where a name is required), a Riot ID sent as game name and tag line
 * put into `riotId`; every other field kept as sent. The same
 * reply gives the same snapshot, so an unchanged one stays unchanged for those who compare.
 */
export function readLiveGame(raw: unknown): LiveGameData {
  if (!isRecord(raw)) throw new Error("the game's snapshot is no record");
  const known = readSnapshots.get(raw);
  if (known) return known;
  const events = isRecord(raw.events)
    ? {
        ...raw.events,
        Events: recordsOf(raw.events.Events).map((event) => ({
          ...shaped(event, ["EventTime"], []),
          EventName: typeof event.EventName === "string" ? event.EventName : "",
        })),
      }
    : null;
  const activeRaw = recordOf(raw.activePlayer);
  const activePlayer = withRiotId(
    activeRaw,
    shaped(activeRaw, ["currentGold", "level"], ["riotId", "summonerName"]),
  );
  if (!isRecord(activePlayer.abilities)) delete activePlayer.abilities;
  const snapshot = {
    ...raw,
    activePlayer,
    allPlayers: recordsOf(raw.allPlayers).map(readPlayer),
    events,
    gameData: shaped(recordOf(raw.gameData), ["gameTime", "mapNumber"], []),
  } as LiveGameData;
  readSnapshots.set(raw, snapshot);
  return snapshot;
}
