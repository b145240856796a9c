// Client of the statistics service: queue helpers, the benchmark cache and one fetcher per
// endpoint, over the requests of statsRequest.ts. No fetcher rejects. An answer with nothing in
// it (404, or a record the reader cannot use) is null, an absent value or an empty list; a
// service that could not be reached, timed out, failed or sent what cannot be read gives
// `statsUnreachable` (or the status "error"), so that no screen takes a failure for "not enough
// games".
import { figure } from "../ui/numberFormats";
import { isRecord } from "../basics/records";
import type {
  ChampionStatsRow,
  ChampionDetail,
  SlotOptions,
  SlotMode,
  JunglePath,
  PatchNotesReport,
  HealthReport,
  PoolAdvice,
  PremadeGroup,
  ScoutReport,
  CombosReport,
  Insights,
  MasteryEntry,
  Benchmarks,
} from "./statsTypes";
import type { MatchBoard, Breakdown } from "./matchTypes";
import { benchmarkQueueOf, historyGameMode } from "../game/gameMode";
import { lanePosition } from "../game/positions";
import {
  failureOf,
  getCached,
  getJson,
  isUnreachable,
  queryString,
  request,
  type StatsAnswer,
  type StatsUnreachable,
} from "./statsRequest";

export type ScoutResult =
  { status: "ok"; report: ScoutReport } | { status: "none" } | { status: "error" };

export type MatchFetchResult<T = unknown> =
  { status: "ok"; data: T } | { status: "pending" } | { status: "error" };

export interface ChampionsWithPatches {
  champions: ChampionStatsRow[];
  patches: string[];
}

export interface DetailWithFallback {
  detail: StatsAnswer<ChampionDetail>;
  /** The queue the figures belong to: 420 when they are the ranked fallback. */
  queue: number;
}

export interface DetailOptions {
  queue?: number;
  vs?: number;
}

export interface SlotRequest {
  slot: number;
  mode: SlotMode;
  position?: string;
  queue?: number;
  vs?: number;
}

export const minStatGames = 5;
export const rankedSoloQueue = 420;
export const aramQueue = 450;
export const swiftplayQueue = 480;
export const fallbackMinGames = 30;
export const scoutQueues: readonly number[] = [400, 420, 440, 480, 490];

/** A champion key as a path segment, or null when it is not an integer. */
function championSegment(championKey: number): string | null {
  return Number.isSafeInteger(championKey) ? String(championKey) : null;
}

const upper = (position: string | undefined) => position?.toUpperCase();

/** A position of a game's as the statistics take it: one of the five lanes, else left out. */
const lane = (position: string | undefined) => lanePosition(position) || undefined;

/** The queue field of a champion request: left out for the ranked queue, the API's default. */
const queueField = (queue: number | undefined) => (queue === rankedSoloQueue ? undefined : queue);

export function normalizeQueue(queue: number | null | undefined): number {
  return queue && scoutQueues.includes(queue) ? queue : rankedSoloQueue;
}

/** A patch as shown to users: the game's 15 to 24 are the years 25 to 34. */
export function displayPatch(text: string): string {
  const parts = text.split(".");
  if (!/^\d+$/.test(parts[0])) return text;
  const major = Number(parts[0]);
  if (major < 15 || major > 24) return text;
  return [String(major + 10), ...parts.slice(1)].join(".");
}

export function patchLabel(patches?: string[] | null, patch?: string | null): string {
  const list = patches?.length ? patches : patch ? [patch] : [];
  const shown = list.map(displayPatch);
  if (shown.length >= 2) return `patches ${shown.join(" + ")}`;
  return shown.length === 1 ? `patch ${shown[0]}` : "";
}

/** A number of a reply as a number: 0 when it is missing, not a number or not finite. */
export function finiteNumber(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

export function fetchHealth(): Promise<StatsAnswer<HealthReport>> {
  return getJson<HealthReport>("/api/health");
}

const isText = (value: unknown): value is string => typeof value === "string";

interface ChampionsReply {
  champions?: ChampionStatsRow[];
  patches?: string[];
  patch?: string;
}

export async function fetchChampionsWithPatches(
  position?: string,
  queue = rankedSoloQueue,
): Promise<ChampionsWithPatches | StatsUnreachable> {
  const query = queryString({ position: upper(position), queue: queueField(queue) });
  const path = `/api/champions${query}`;
  const reply = await getCached<ChampionsReply>(path);
  if (isUnreachable(reply)) return reply;
  const listed = Array.isArray(reply?.patches) ? reply.patches.filter(isText) : [];
  const single = isText(reply?.patch) && reply.patch !== "" ? [reply.patch] : [];
  const champions = Array.isArray(reply?.champions)
    ? reply.champions.slice(0, maxChampionRows).filter(isChampionRow)
    : [];
  return { champions, patches: listed.length > 0 ? listed : single };
}

/** More rows than every champion in every position: a longer list is cut to this. */
export const maxChampionRows = 2_000;

/** Whether a row of /api/champions can be ranked and shown: a champion's key and plausible
 * figures for its games, wins and rates; other rows are left out, the rest kept. */
function isChampionRow(row: unknown): row is ChampionStatsRow {
  if (!isRecord(row)) return false;
  const { championId } = row;
  if (typeof championId !== "number" || !Number.isSafeInteger(championId) || championId <= 0) {
    return false;
  }
  const figures = [row.games, row.wins, row.winRate, row.pickRate, row.banRate];
  return figures.every((value) => figure(value) !== null);
}

export async function fetchChampions(
  position?: string,
  queue = rankedSoloQueue,
): Promise<ChampionStatsRow[] | StatsUnreachable> {
  const answer = await fetchChampionsWithPatches(position, queue);
  return isUnreachable(answer) ? answer : answer.champions;
}

export async function fetchChampionDetail(
  championKey: number,
  position?: string,
  { queue, vs }: DetailOptions = {},
): Promise<StatsAnswer<ChampionDetail>> {
  const key = championSegment(championKey);
  if (key === null) return null;
  const query = queryString({ position: lane(position), queue: queueField(queue), vs });
  return getCached<ChampionDetail>(`/api/champions/${key}${query}`);
}

/** The queue's own detail, or the ranked one when the queue has too few games of its own. */
export async function fetchChampionDetailWithFallback(
  championKey: number,
  position: string | undefined,
  queue: number,
  vs?: number,
): Promise<DetailWithFallback> {
  const detail = await fetchChampionDetail(championKey, position, { queue, vs });
  const ownQueue = queue === rankedSoloQueue || queue === aramQueue;
  const enough = detail !== null && !isUnreachable(detail) && detail.games >= fallbackMinGames;
  if (ownQueue || enough) return { detail, queue };
  const ranked = await fetchChampionDetail(championKey, position, { vs });
  if (ranked !== null && !isUnreachable(ranked)) return { detail: ranked, queue: rankedSoloQueue };
  // The queue's own thin answer stands when the ranked one has nothing or failed; a failure
  // stands only when neither request reached the service.
  return { detail: detail === null && isUnreachable(ranked) ? ranked : detail, queue };
}

export async function fetchSlotOptions(
  championKey: number,
  { slot, mode, position, queue, vs }: SlotRequest,
): Promise<StatsAnswer<SlotOptions>> {
  const key = championSegment(championKey);
  if (key === null) return null;
  const query = queryString({
    slot,
    mode,
    position: lane(position),
    queue: queueField(queue),
    vs: mode === "vs" ? vs : undefined,
  });
  return getCached<SlotOptions>(`/api/champions/${key}/slot${query}`);
}

export async function fetchPool(
  championKey: number,
  position: string,
): Promise<StatsAnswer<PoolAdvice>> {
  const key = championSegment(championKey);
  if (key === null) return null;
  return getCached<PoolAdvice>(`/api/pool/${key}${queryString({ position: upper(position) })}`);
}

export async function fetchJunglePath(championKey: number): Promise<StatsAnswer<JunglePath>> {
  const key = championSegment(championKey);
  return key === null ? null : getCached<JunglePath>(`/api/jungle-path/${key}`);
}

/** The newest patch's changes; null when the service sent no record. */
export async function fetchPatchNotes(): Promise<StatsAnswer<PatchNotesReport>> {
  const report = await getCached<PatchNotesReport>("/api/patch");
  if (isUnreachable(report)) return report;
  return isRecord(report) ? report : null;
}

/** The groups of players who queue together; absent when the reply carries none. */
export async function fetchPremades(
  riotIds: string[],
): Promise<PremadeGroup[] | null | undefined | StatsUnreachable> {
  const reply = await getJson<{ groups?: PremadeGroup[] }>(
    `/api/premades${queryString({ riotIds: riotIds.join(",") })}`,
    60_000,
  );
  return reply === null || isUnreachable(reply) ? reply : reply.groups;
}

export async function fetchScoutReport(
  riotId: string,
  position: string,
  queue: number,
): Promise<ScoutResult> {
  const reply = await request(
    `/api/scout${queryString({ riotId, position: lane(position), queue })}`,
    90_000,
  );
  // An answer that is no record is no report.
  if (reply.ok) {
    return isRecord(reply.body)
      ? { status: "ok", report: reply.body as unknown as ScoutReport }
      : { status: "none" };
  }
  return reply.status === 404 || reply.status === 400 ? { status: "none" } : { status: "error" };
}

export async function fetchCombos(championKey: number): Promise<StatsAnswer<CombosReport>> {
  const key = championSegment(championKey);
  return key === null ? null : getJson<CombosReport>(`/api/combos/${key}`, 90_000);
}

export function fetchInsights(riotId: string): Promise<StatsAnswer<Insights>> {
  return getJson<Insights>(`/api/insights${queryString({ riotId })}`, 120_000);
}

export function fetchMastery(riotId: string): Promise<StatsAnswer<MasteryEntry[]>> {
  return getJson<MasteryEntry[]>(`/api/mastery${queryString({ riotId })}`, 20_000);
}

/** A match status: "pending" while the match is not yet published (404). */
async function fetchMatchStatus<T>(path: string, timeoutMs: number): Promise<MatchFetchResult<T>> {
  const reply = await request(path, timeoutMs);
  if (reply.ok) return { status: "ok", data: reply.body as T };
  return reply.status === 404 ? { status: "pending" } : { status: "error" };
}

export function fetchMatch(matchId: string): Promise<MatchFetchResult<MatchBoard>> {
  return fetchMatchStatus<MatchBoard>(`/api/match/${encodeURIComponent(matchId)}`, 30_000);
}

export function fetchBreakdown(
  matchId: string,
  riotId: string,
  review: boolean,
): Promise<MatchFetchResult<Breakdown>> {
  const query = queryString({ matchId, riotId, review: review ? 1 : undefined });
  return fetchMatchStatus<Breakdown>(`/api/breakdown${query}`, 120_000);
}

const benchmarkCache = new Map<string, Promise<StatsAnswer<Benchmarks>>>();

const benchmarkFields = ["cs", "vision", "takedowns", "deaths", "damage"] as const;

/** An answer that holds every average as a plausible figure; anything else ({}, [], 5, an
 * average beyond belief) gives no score rather than one against averages of zero. */
function isBenchmarks(body: unknown): body is Benchmarks {
  return isRecord(body) && benchmarkFields.every((field) => figure(body[field]) !== null);
}

/** Per-minute benchmarks, kept for the page's life; a failed request is asked again, an answer
 * without benchmarks (a 404, or figures that cannot be used) is not. */
export function fetchBenchmarks(
  championKey: number,
  position: string,
  queue: number,
): Promise<StatsAnswer<Benchmarks>> {
  const key = championSegment(championKey);
  if (key === null) return Promise.resolve(null);
  // Only a queue whose players the averages fairly stand for has benchmarks: none for Arena,
  // URF, customs or any mode the table does not know.
  const benchQueue = benchmarkQueueOf(historyGameMode(queue));
  if (benchQueue === null) return Promise.resolve(null);
  const benchPosition = benchQueue === aramQueue ? "" : lanePosition(position);
  const cacheKey = [key, benchPosition, benchQueue].join("|");
  const hit = benchmarkCache.get(cacheKey);
  if (hit) return hit;
  const form = new URLSearchParams({ queue: String(benchQueue) });
  if (benchPosition) form.set("position", benchPosition);
  const value = request(`/api/benchmarks/${key}?${form}`, 15_000).then((reply) => {
    if (reply.ok) return isBenchmarks(reply.body) ? reply.body : null;
    const failure = failureOf(reply);
    if (failure !== null && benchmarkCache.get(cacheKey) === value) benchmarkCache.delete(cacheKey);
    return failure;
  });
  benchmarkCache.set(cacheKey, value);
  return value;
}
