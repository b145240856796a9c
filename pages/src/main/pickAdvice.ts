// Rankings for champion select: strong picks, counters, ban targets, protecting bans, the ARAM
// bench and the rune pages to import. The ranking functions are pure; the fetching wrappers only
// read the statistics service (through its five-minute cache) and never reject.
import type { RuneOption } from "../shared/client/clientRunes";
import {
  aramQueue,
  fetchChampionDetail,
  fetchChampions,
  rankedSoloQueue,
} from "../shared/stats/statsApi";
import { isUnreachable, type StatsUnreachable } from "../shared/stats/statsRequest";
import { isRecord } from "../shared/basics/records";
import type {
  ChampionDetail,
  ChampionStatsRow,
  DetailSection,
  MatchupRow,
  RunePageStats,
} from "../shared/stats/statsTypes";
import { formatPercentMathRound } from "../shared/ui/numberFormats";

export interface PickSuggestion {
  championId: number;
  winRate: number;
  games: number;
  note: string;
}

export interface AramBenchRow {
  championId: number;
  games: number;
  winRate: number;
  current: boolean;
}

export interface GamesRecord {
  games: number;
  wins: number;
}

export const defaultPriorWeight = 20;
export const pickMinGames = 10;
export const pickPriorWeight = 60;
export const pickListLength = 5;
export const runeMinGames = 3;
export const matchupRuneMargin = 0.03;
export const ownPositionBanWeight = 1.5;

/** The win rate of a record with `prior` games of an even record added. */
export function smoothedWinRate(record: GamesRecord, prior = defaultPriorWeight): number {
  return (record.wins + prior / 2) / (record.games + prior);
}

/** Stable descending sort by a key computed once per item. */
function sortByDesc<T>(items: readonly T[], key: (item: T) => number): T[] {
  return items
    .map((item, index) => ({ item, index, value: key(item) }))
    .sort((a, b) => b.value - a.value || a.index - b.index)
    .map((entry) => entry.item);
}

/** One row per champion: the row with the most games (the first kept on equal games). */
function mostPlayedRows(rows: readonly ChampionStatsRow[]): Map<number, ChampionStatsRow> {
  const byChampion = new Map<number, ChampionStatsRow>();
  for (const row of rows) {
    const kept = byChampion.get(row.championId);
    if (!kept || row.games > kept.games) byChampion.set(row.championId, row);
  }
  return byChampion;
}

export function mainPositionsFrom(rows: readonly ChampionStatsRow[]): Map<number, string> {
  const positions = new Map<number, string>();
  for (const [id, row] of mostPlayedRows(rows)) positions.set(id, row.position);
  return positions;
}

/** A ranking of an answer of the service; a failed request stays the failure. */
function ranked<T, R>(answer: T | StatsUnreachable, rank: (rows: T) => R): R | StatsUnreachable {
  return isUnreachable(answer) ? answer : rank(answer);
}

export async function mainPositions(): Promise<Map<number, string> | StatsUnreachable> {
  return ranked(await fetchChampions(undefined, rankedSoloQueue), mainPositionsFrom);
}

export function findByMainPosition(
  enemyIds: readonly number[],
  position: string,
  positions: ReadonlyMap<number, string>,
): number | undefined {
  const wanted = position.toUpperCase();
  return enemyIds.find((id) => positions.get(id) === wanted);
}

export function rankStrongPicks(
  rows: readonly ChampionStatsRow[],
  excluded: ReadonlySet<number>,
  n = pickListLength,
): PickSuggestion[] {
  const kept = rows.filter((r) => r.games >= pickMinGames && !excluded.has(r.championId));
  return sortByDesc(kept, (r) => smoothedWinRate(r, pickPriorWeight))
    .slice(0, n)
    .map((r) => ({
      championId: r.championId,
      winRate: r.winRate,
      games: r.games,
      note: `${formatPercentMathRound(r.winRate)} WR`,
    }));
}

export async function strongPicks(
  position: string,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): Promise<PickSuggestion[] | StatsUnreachable> {
  const rows = await fetchChampions(position, rankedSoloQueue);
  return ranked(rows, (found) => rankStrongPicks(found, excluded, n));
}

/** A matchup seen from the opponent's side. */
function invertMatchup(row: MatchupRow): MatchupRow {
  return {
    opponentId: row.opponentId,
    games: row.games,
    wins: row.games - row.wins,
    winRate: 1 - row.winRate,
  };
}

/** Matchups with enough games against champions not excluded, from the opponents' side. */
function opponentSide(detail: ChampionDetail, excluded: ReadonlySet<number>): MatchupRow[] {
  return (detail.matchups ?? [])
    .filter((m) => m.games >= pickMinGames && !excluded.has(m.opponentId))
    .map(invertMatchup);
}

/** Champions that beat the detail's champion, best counter first. */
export function rankCounterPicks(
  opponentDetail: ChampionDetail | null,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): PickSuggestion[] {
  if (!opponentDetail) return [];
  const rows = opponentSide(opponentDetail, excluded);
  return sortByDesc(rows, (r) => smoothedWinRate(r, pickPriorWeight))
    .slice(0, n)
    .map((r) => ({
      championId: r.opponentId,
      winRate: r.winRate,
      games: r.games,
      note: `${formatPercentMathRound(r.winRate)} in lane`,
    }));
}

export async function counterPicks(
  opponentId: number,
  position: string,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): Promise<PickSuggestion[] | StatsUnreachable> {
  const detail = await fetchChampionDetail(opponentId, position, { queue: rankedSoloQueue });
  return ranked(detail, (found) => rankCounterPicks(found, excluded, n));
}

/** One row per champion: its first row for the position, else its most played row. */
function banCandidates(rows: readonly ChampionStatsRow[], position?: string): ChampionStatsRow[] {
  const chosen = mostPlayedRows(rows);
  if (position) {
    const own = new Map<number, ChampionStatsRow>();
    for (const row of rows) {
      if (row.position === position && !own.has(row.championId)) own.set(row.championId, row);
    }
    for (const [id, row] of own) chosen.set(id, row);
  }
  const kept = new Set(chosen.values());
  return rows.filter((row) => kept.has(row));
}

export function rankBanTargets(
  rows: readonly ChampionStatsRow[],
  position: string | undefined,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): PickSuggestion[] {
  const own = position?.toUpperCase();
  const kept = banCandidates(rows, own).filter(
    (r) => r.games >= pickMinGames && !excluded.has(r.championId),
  );
  const score = (r: ChampionStatsRow) =>
    (smoothedWinRate(r, pickPriorWeight) - 0.5) *
    (r.pickRate + r.banRate) *
    (own && r.position === own ? ownPositionBanWeight : 1);
  return sortByDesc(kept, score)
    .slice(0, n)
    .map((r) => ({
      championId: r.championId,
      winRate: r.winRate,
      games: r.games,
      note: `${formatPercentMathRound(r.winRate)} WR · ${formatPercentMathRound(r.banRate)} banned`,
    }));
}

export async function banTargets(
  position: string | undefined,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): Promise<PickSuggestion[] | StatsUnreachable> {
  const rows = await fetchChampions(undefined, rankedSoloQueue);
  return ranked(rows, (found) => rankBanTargets(found, position, excluded, n));
}

/** Opponents that beat the player's champion, the strongest first. */
export function protectingBans(
  detail: ChampionDetail | null,
  excluded: ReadonlySet<number>,
  n = pickListLength,
): PickSuggestion[] {
  if (!detail) return [];
  const beating = opponentSide(detail, excluded).filter(
    (r) => smoothedWinRate(r, pickPriorWeight) > 0.5,
  );
  return sortByDesc(beating, (r) => smoothedWinRate(r, pickPriorWeight))
    .slice(0, n)
    .map((r) => ({
      championId: r.opponentId,
      winRate: r.winRate,
      games: r.games,
      note: `you win ${formatPercentMathRound(1 - r.winRate)}`,
    }));
}

type RuneSection = Pick<DetailSection, "runes" | "spells">;

/** A rune row the client can be given: a record with a list of perk ids. */
const isImportable = (row: unknown): row is RunePageStats =>
  isRecord(row) && Array.isArray(row.perkIds);

/** The section's rune rows of enough games as options, in its order; a row that is no record or
 * holds no list of perk ids is left out, and the rows beside it stay. */
export function runeOptionsFrom(
  section: RuneSection,
  position: string,
  label: string,
  minGames: number,
): RuneOption[] {
  const firstSpells: unknown = Array.isArray(section.spells) ? section.spells[0] : undefined;
  const spellIds =
    isRecord(firstSpells) && Array.isArray(firstSpells.spellIds) ? firstSpells.spellIds : [];
  return (Array.isArray(section.runes) ? section.runes : [])
    .filter(isImportable)
    .filter((page) => page.games >= minGames)
    .map((page) => ({
      primaryStyleId: page.primaryStyleId,
      subStyleId: page.subStyleId,
      perkIds: page.perkIds,
      spellIds,
      position,
      stats: { games: page.games, winRate: page.winRate, label },
    }));
}

export const generalRuneLabel = "All games";
/** The label of a general page shown after another one, so that two never read the same. */
export const alternativeRuneLabel = "All games · alternative";

export function generalRuneOptions(detail: ChampionDetail, minGames = runeMinGames): RuneOption[] {
  return runeOptionsFrom(detail, detail.position, generalRuneLabel, minGames);
}

function optionScore(option: RuneOption): number {
  const games = option.stats?.games ?? 0;
  const winRate = option.stats?.winRate ?? 0;
  return smoothedWinRate({ games, wins: winRate * games }, defaultPriorWeight);
}

function oneTrickOption(detail: ChampionDetail, minGames: number): RuneOption | undefined {
  const otp = detail.otp;
  if (!otp) return undefined;
  const players = otp.players;
  const label = `One-tricks · ${players} ${players === 1 ? "main" : "mains"}`;
  return runeOptionsFrom(otp, detail.position, label, minGames)[0];
}

function pageKey(option: RuneOption): string {
  return `${option.primaryStyleId}|${option.subStyleId}|${option.perkIds.join(",")}`;
}

/** The matchup page, up to two general pages and the one-trick page, without repeats. */
export function runeOptions(
  detail: ChampionDetail,
  opponentName?: string | null,
  minGames = runeMinGames,
): RuneOption[] {
  const matchup =
    detail.matchup && opponentName
      ? runeOptionsFrom(detail.matchup, detail.position, `vs ${opponentName}`, minGames)[0]
      : undefined;
  const [first, second] = generalRuneOptions(detail, minGames);
  const matchupBehind =
    matchup && first && optionScore(matchup) < optionScore(first) - matchupRuneMargin;
  const ordered = matchupBehind ? [first, matchup, second] : [matchup, first, second];
  ordered.push(oneTrickOption(detail, minGames));
  const seen = new Set<string>();
  const options: RuneOption[] = [];
  let general = false;
  for (const option of ordered) {
    if (!option || seen.has(pageKey(option))) continue;
    seen.add(pageKey(option));
    const isGeneral = option === first || option === second;
    const label = isGeneral && general ? alternativeRuneLabel : undefined;
    general ||= isGeneral;
    options.push(label && option.stats ? { ...option, stats: { ...option.stats, label } } : option);
  }
  return options;
}

export function rankAramBench(
  rows: readonly ChampionStatsRow[],
  championId: number,
  bench: readonly number[],
): AramBenchRow[] {
  const totals = new Map<number, GamesRecord>();
  for (const row of rows) {
    const sum = totals.get(row.championId) ?? { games: 0, wins: 0 };
    totals.set(row.championId, { games: sum.games + row.games, wins: sum.wins + row.wins });
  }
  const candidates = [championId, ...bench.filter((id) => id !== championId)].filter(
    (id) => id > 0,
  );
  const entries = candidates.map((id) => {
    const record = totals.get(id) ?? { games: 0, wins: 0 };
    const row: AramBenchRow = {
      championId: id,
      games: record.games,
      winRate: record.games > 0 ? record.wins / record.games : 0,
      current: id === championId,
    };
    return { row, key: smoothedWinRate(record, defaultPriorWeight) };
  });
  return sortByDesc(entries, (e) => e.key).map((e) => e.row);
}

export async function aramBench(
  championId: number,
  bench: readonly number[],
): Promise<AramBenchRow[] | StatsUnreachable> {
  const rows = await fetchChampions(undefined, aramQueue);
  return ranked(rows, (found) => rankAramBench(found, championId, bench));
}
