// Match-history, summoner and ranked reads from the League client, turned into GameRecords.
import { lcuRequest } from "../client/clientRequest";
import { historyGameMode } from "../game/gameMode";
import { figure } from "../ui/numberFormats";
import { isRecord, textOf } from "../basics/records";

/** One game of a player's history. */
export interface GameRecord {
  gameId: number;
  /** "{PLATFORM}_{gameId}", the form the statistics service takes; null without a platform. */
  matchId: string | null;
  queueId: number;
  /** Milliseconds since the Unix epoch; 0 when the client gave no time. */
  createdAt: number;
  /** The game's length in minutes; null when the client gave none, and the game then stays out
   * of every per-minute figure. */
  durationMin: number | null;
  championId: number;
  position: string;
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  cs: number;
  visionScore: number;
  gold: number;
  damage: number;
  items: number[];
  remake: boolean;
  counted: boolean;
}

export interface CurrentSummoner {
  gameName: string;
  tagLine: string;
  puuid: string;
  summonerLevel: number;
  profileIconId: number;
  summonerId?: number;
  [key: string]: unknown;
}

export interface RankedQueue {
  queueType: string;
  tier: string;
  division: string;
  leaguePoints: number;
  wins: number;
  losses: number;
  highestTier: string;
  highestDivision: string;
  previousSeasonHighestTier: string;
  previousSeasonHighestDivision: string;
  previousSeasonEndTier: string;
  previousSeasonEndDivision: string;
  [key: string]: unknown;
}

/** The name shown with a game of each queue; historyQueueName names the others. */
export const queueNames: Readonly<Record<number, string>> = {
  400: "Normal Draft",
  420: "Ranked Solo",
  430: "Normal Blind",
  440: "Ranked Flex",
  450: "ARAM",
  480: "Swiftplay",
  490: "Quickplay",
  700: "Clash",
  1700: "Arena",
  1900: "URF",
};

/** The name a history game is listed under: its queue's own, else its mode's from the mode
 * table; "Custom" only for a custom game, "Other mode" for a mode the table does not know. */
export function historyQueueName(queueId: number): string {
  if (Object.hasOwn(queueNames, queueId)) return queueNames[queueId];
  const mode = historyGameMode(queueId);
  if (mode.custom) return "Custom";
  return mode.kind === "unknown" ? "Other mode" : mode.name;
}

/** The Summoner's Rift queues whose games the per-minute statistics and tips use. */
export const riftQueues: ReadonlySet<number> = new Set([400, 420, 430, 440, 480, 490, 700]);

const historyPage = 20;
const rankedQueueTypes = ["RANKED_SOLO_5x5", "RANKED_FLEX_SR"];

export interface MatchHistoryStats {
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  totalMinionsKilled: number;
  neutralMinionsKilled: number;
  visionScore: number;
  goldEarned: number;
  totalDamageDealtToChampions: number;
  gameEndedInEarlySurrender?: boolean;
  [item: string]: unknown;
}

export interface MatchHistoryParticipant {
  championId: number;
  timeline?: { lane?: string; role?: string };
  stats: MatchHistoryStats;
}

export interface MatchHistoryGame {
  gameId: number;
  platformId?: string;
  queueId: number;
  gameCreation: number;
  gameDuration: number;
  participants?: MatchHistoryParticipant[];
}

export interface MatchHistoryReply {
  platformId?: string;
  games?: { games?: MatchHistoryGame[] };
}

export function normalizePosition(lane = "", role = ""): string {
  const support = role === "SUPPORT" || role === "DUO_SUPPORT";
  switch (lane) {
    case "TOP":
      return "TOP";
    case "JUNGLE":
      return "JUNGLE";
    case "MIDDLE":
    case "MID":
      return "MIDDLE";
    case "BOTTOM":
    case "BOT":
      return support ? "UTILITY" : "BOTTOM";
    default:
      return support ? "UTILITY" : "";
  }
}

function itemsOf(stats: Record<string, unknown>): number[] {
  const items: number[] = [];
  for (let slot = 0; slot < 6; slot++) {
    const item = stats[`item${slot}`];
    if (typeof item === "number" && Number.isSafeInteger(item) && item > 0) items.push(item);
  }
  return items;
}

/** A count of the client's record: a figure of at least 0, else 0. */
const countOf = (value: unknown): number => Math.max(0, figure(value) ?? 0);

/** The record of the player's own participant (the first one); null for a game that cannot be
 * read (no participant, no stats, no game id), which is then left out alone. */
export function toGameRecord(game: MatchHistoryGame, platformId?: string): GameRecord | null {
  if (!isRecord(game) || !Array.isArray(game.participants)) return null;
  const me: unknown = game.participants[0];
  if (!isRecord(me) || !isRecord(me.stats)) return null;
  const gameId = game.gameId;
  if (typeof gameId !== "number" || !Number.isSafeInteger(gameId)) return null;
  const stats = me.stats;
  const timeline = isRecord(me.timeline) ? me.timeline : {};
  const platform = textOf(game.platformId, undefined) || textOf(platformId, undefined);
  const seconds = figure(game.gameDuration);
  // A length of 0 is a game that never got going, a remake; only a missing or negative length
  // is unknown.
  const durationMin = seconds !== null && seconds >= 0 ? seconds / 60 : null;
  const remake =
    (durationMin !== null && durationMin < 5) || stats.gameEndedInEarlySurrender === true;
  const queueId = figure(game.queueId) ?? 0;
  const createdAt = game.gameCreation;
  return {
    gameId,
    matchId: platform ? `${platform.toUpperCase()}_${gameId}` : null,
    queueId,
    createdAt: typeof createdAt === "number" && Number.isFinite(createdAt) ? createdAt : 0,
    durationMin,
    championId: figure(me.championId) ?? 0,
    position: normalizePosition(textOf(timeline.lane, undefined), textOf(timeline.role, undefined)),
    win: stats.win === true,
    kills: countOf(stats.kills),
    deaths: countOf(stats.deaths),
    assists: countOf(stats.assists),
    cs: countOf(stats.totalMinionsKilled) + countOf(stats.neutralMinionsKilled),
    visionScore: countOf(stats.visionScore),
    gold: countOf(stats.goldEarned),
    damage: countOf(stats.totalDamageDealtToChampions),
    items: itemsOf(stats),
    remake,
    counted: !remake && Object.hasOwn(queueNames, queueId),
  };
}

export function toGameRecords(reply: MatchHistoryReply | null): GameRecord[] {
  const list = isRecord(reply) && isRecord(reply.games) ? reply.games.games : undefined;
  const games: MatchHistoryGame[] = Array.isArray(list) ? list : [];
  const platformId = isRecord(reply) ? textOf(reply.platformId, undefined) : undefined;
  return games
    .map((game) => toGameRecord(game, platformId))
    .filter((record): record is GameRecord => record !== null);
}

export function sortNewestFirst(records: GameRecord[]): GameRecord[] {
  return [...records].sort((a, b) => b.createdAt - a.createdAt);
}

export function pickRankedQueues(reply: { queues?: RankedQueue[] } | null): RankedQueue[] {
  const queues: unknown = isRecord(reply) ? reply.queues : undefined;
  if (!Array.isArray(queues)) return [];
  return queues
    .filter((queue): queue is RankedQueue => isRecord(queue))
    .filter((queue) => rankedQueueTypes.includes(queue.queueType));
}

const get = <T>(path: string) => lcuRequest<T>("GET", path);
const seg = encodeURIComponent;

export function getCurrentSummoner(): Promise<CurrentSummoner> {
  return get<CurrentSummoner>("/lol-summoner/v1/current-summoner");
}

export async function getCurrentRanks(): Promise<RankedQueue[]> {
  return pickRankedQueues(await get("/lol-ranked/v1/current-ranked-stats"));
}

/** The player's own recent games, newest first; the puuid path is the fallback. */
export async function getMyHistory(puuid: string, count = 20): Promise<GameRecord[]> {
  const query = `?begIndex=0&endIndex=${count}`;
  let reply: MatchHistoryReply;
  try {
    reply = await get(`/lol-match-history/v1/products/lol/current-summoner/matches${query}`);
  } catch {
    reply = await get(`/lol-match-history/v1/products/lol/${seg(puuid)}/matches${query}`);
  }
  return sortNewestFirst(toGameRecords(reply)).slice(0, count);
}

async function puuidAt(path: string): Promise<string | null> {
  try {
    const reply = await get<unknown>(path);
    const record = (Array.isArray(reply) ? reply[0] : reply) as { puuid?: unknown } | null;
    return typeof record?.puuid === "string" && record.puuid !== "" ? record.puuid : null;
  } catch {
    return null;
  }
}

/** A player's puuid by Riot ID, trying the client's three lookups in turn. */
export async function lookupPuuid(gameName: string, tagLine: string): Promise<string> {
  const query = `gameName=${seg(gameName)}&tagLine=${seg(tagLine)}`;
  const paths = [
    `/player-account/aliases/v1/lookup?${query}`,
    `/lol-summoner/v1/alias/lookup?${query}`,
    `/lol-summoner/v1/summoners?name=${seg(`${gameName}#${tagLine}`)}`,
  ];
  for (const path of paths) {
    const puuid = await puuidAt(path);
    if (puuid) return puuid;
  }
  throw new Error(`Couldn't find ${gameName}#${tagLine}`);
}

export function getSummonerByPuuid(puuid: string): Promise<CurrentSummoner> {
  return get<CurrentSummoner>(`/lol-summoner/v2/summoners/puuid/${seg(puuid)}`);
}

export async function getRanksByPuuid(puuid: string): Promise<RankedQueue[]> {
  return pickRankedQueues(await get(`/lol-ranked/v1/ranked-stats/${seg(puuid)}`));
}

/** Someone's games in pages of 20 requested together; only the first page must succeed. */
export async function getHistoryByPuuid(puuid: string, count = 30): Promise<GameRecord[]> {
  const path = `/lol-match-history/v1/products/lol/${seg(puuid)}/matches`;
  const pages: Promise<MatchHistoryReply | null>[] = [];
  for (let start = 0; start < count; start += historyPage) {
    const end = Math.min(count, start + historyPage);
    const page = get<MatchHistoryReply>(`${path}?begIndex=${start}&endIndex=${end}`);
    pages.push(start === 0 ? page : page.catch(() => null));
  }
  const replies = await Promise.all(pages);
  const seen = new Set<number>();
  const records = replies.flatMap(toGameRecords).filter((record) => {
    if (seen.has(record.gameId)) return false;
    seen.add(record.gameId);
    return true;
  });
  return sortNewestFirst(records).slice(0, count);
}
