// The champion-select page's rules that need no rendering: what the session stands for, the
// words and bars of its lists, a champion's detail made usable, the player's own picks, what
// rune options are loaded for, the import's status line, and when the pick locked in imports by
// itself.
import { yourPicksForPosition } from "../profile/historyStats";
import type { ChampSelectState } from "../shared/client/clientChampSelect";
import type { RuneOption } from "../shared/client/clientRunes";
import type { GameRecord } from "../shared/stats/matchHistory";
import { figure, formatPercentMathRound } from "../shared/ui/numberFormats";
import { lanePosition, roleWord as laneWord } from "../shared/game/positions";
import { isRecord } from "../shared/basics/records";
import {
  readGameMode,
  statsQueueOf,
  surfacesOf,
  type GameMode,
  type ModeSurfaces,
} from "../shared/game/gameMode";
import { minStatGames } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import type { StatsUnreachable } from "../shared/stats/statsRequest";
import type { ChampionDetail, ChampionStatsRow } from "../shared/stats/statsTypes";
import type { PickSuggestion } from "./pickAdvice";

/** The word for a position in either letter case; "your role" for none. */
export function roleWord(position: string): string {
  return laneWord(position.toUpperCase(), "your role");
}

export const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The width of a win-rate bar: 4 % at 40 % or less, full at 65 % or more. */
export function winRateBarWidth(winRate: number): string {
  return `${Math.max(4, Math.min(100, ((winRate - 0.4) / 0.25) * 100))}%`;
}

/** The hero's words for the pick and the auto-import switch. In ARAM the champion is the
 * player's from the start, and each one they get (a reroll, a swap from the bench) is imported
 * as its options arrive; nothing is locked in. */
export function pickWords(aram: boolean): {
  locked: string;
  autoImport: string;
  autoImportLabel: string;
} {
  return aram
    ? {
        locked: "Your champion",
        autoImport: "Auto-import each champion you get",
        autoImportLabel: "Auto-import for each champion I get",
      }
    : {
        locked: "Locked in",
        autoImport: "Auto-import on lock-in",
        autoImportLabel: "Auto-import when I lock in",
      };
}

/** Text from the statistics service, shown as text, and whole numbers (ids) as their digits;
 * anything else shows nothing. */
export const textOf = (value: unknown): string =>
  typeof value === "string" ? value : Number.isSafeInteger(value) ? String(value) : "";

export const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

const detailLists = ["matchups", "runes", "spells", "items", "setups"] as const;

/** The detail with every list it lacks, or holds in another form, made empty; null for no record. */
export function usableDetail(reply: unknown): ChampionDetail | null {
  if (!isRecord(reply)) return null;
  const detail: Record<string, unknown> = { ...reply };
  for (const key of detailLists) detail[key] = listOf(detail[key]);
  for (const key of ["matchup", "otp"]) {
    const section = detail[key];
    if (section === undefined || section === null) continue;
    if (!isRecord(section)) delete detail[key];
    else detail[key] = { ...section, runes: listOf(section.runes), spells: listOf(section.spells) };
  }
  return detail as ChampionDetail;
}

/** The champion's games and win rate against the lane opponent: its row among the most common
 * opponents, else the detail's own section for the opponent it was asked for; none without
 * figures. */
export function laneMatchup(
  detail: ChampionDetail | null,
  opponent: number | undefined,
): { games: number; winRate: number } | undefined {
  if (!detail || opponent === undefined) return undefined;
  const row = detail.matchups?.find((m) => m.opponentId === opponent);
  const figures = row ?? detail.matchup;
  if (!figures) return undefined;
  const games = figure(figures.games);
  const winRate = figure(figures.winRate);
  return games === null || winRate === null ? undefined : { games, winRate };
}

/** The ids of a list as one text, to tell two polls' lists apart by their contents. */
export const joinIds = (ids: readonly number[] | undefined) => (ids ?? []).join(",");

/** What the session stands for on this page; no session is Summoner's Rift with no champion. */
export interface SelectFacts {
  champion: number;
  map: number;
  mode: GameMode;
  /** What Brindleway offers in the mode. */
  surfaces: ModeSurfaces;
  /** The statistics queue of the mode; null where no statistics stand for it. */
  statsQueue: number | null;
  aram: boolean;
  /** The picks, counters and bans of Summoner's Rift's statistics apply. */
  riftPicks: boolean;
  /** The lane position, "" in ARAM, in a mode without lanes or without a session. */
  position: string;
}

const noSessionMode = readGameMode({ mapId: 11 });

export function selectFacts(state: ChampSelectState | null): SelectFacts {
  const champion = state?.championId ?? 0;
  const map = state?.mapId ?? 11;
  const mode = state?.mode ?? noSessionMode;
  const surfaces = surfacesOf(mode);
  const statsQueue = statsQueueOf(mode);
  const aram = surfaces.stats === "aram";
  const riftPicks = surfaces.stats === "rift";
  const position = state && surfaces.laneBoard && !aram ? lanePosition(state.position) : "";
  return { champion, map, mode, surfaces, statsQueue, aram, riftPicks, position };
}

/**
 * What champion select says of a mode whose offer differs from Summoner's Rift's: that nothing
 * is imported (Arena, Swarm, Teamfight Tactics, a mode Brindleway does not know) or that only
 * the client's own pages are (modes without statistics of their own). Null where the usual
 * offer holds.
 */
export function modeOfferText(mode: GameMode): string | null {
  const surfaces = surfacesOf(mode);
  if (mode.kind === "unknown") {
    return (
      "Brindleway doesn't know this game mode yet, so it imports nothing here and shows no " +
      "figures from other modes."
    );
  }
  if (!surfaces.runes) {
    return (
      `${mode.name} has no rune pages or shop of League's usual kind, so Brindleway imports ` +
      "nothing here."
    );
  }
  if (surfaces.stats === null) {
    return (
      `${mode.name} has no statistics of its own: you can import the client's recommended ` +
      "rune pages and spells; no item set is written."
    );
  }
  return null;
}

export interface Suggestions {
  opponent: number | undefined;
  strong: PickSuggestion[];
  counters: PickSuggestion[];
  bans: PickSuggestion[];
  yours: PickSuggestion[];
  /** A request for them failed: the lists are empty for want of the service, not of games. */
  unreachable: boolean;
}

export const noSuggestions: Suggestions = {
  opponent: undefined,
  strong: [],
  counters: [],
  bans: [],
  yours: [],
  unreachable: false,
};

/** Answers of the service with failures as empty ones, and whether any failed. */
export function withoutFailures<T extends readonly unknown[]>(
  answers: T,
): [{ [K in keyof T]: Exclude<T[K], StatsUnreachable> | [] }, boolean] {
  const failed = answers.some(isUnreachable);
  const kept = answers.map((answer) => (isUnreachable(answer) ? [] : answer));
  return [kept as unknown as { [K in keyof T]: Exclude<T[K], StatsUnreachable> | [] }, failed];
}

/** The player's own picks as list entries, with the meta win rate where it has enough games. */
export function ownPicks(
  history: GameRecord[],
  position: string,
  unavailable: ReadonlySet<number>,
  meta: ChampionStatsRow[],
): PickSuggestion[] {
  return yourPicksForPosition(history, position, unavailable).map((record) => {
    const row = meta.find((r) => r.championId === record.championId);
    const metaNote =
      row && row.games >= minStatGames ? ` · ${formatPercentMathRound(row.winRate)} meta` : "";
    return {
      championId: record.championId,
      games: record.games,
      winRate: record.games > 0 ? record.wins / record.games : 0,
      note: `${record.wins}W ${record.games - record.wins}L${metaNote}`,
    };
  });
}

/** What a champion's detail and rune options are loaded for. */
export interface OptionsKey {
  championId: number;
  position: string;
  map: number;
  opponent: number | undefined;
}

/** A champion's detail and rune options, kept with what they were loaded for. */
export interface LoadedOptions extends OptionsKey {
  detail: ChampionDetail | null;
  options: RuneOption[];
}

/** The champion's detail and rune options, with whether the service could not be reached. */
export interface ShownOptions extends LoadedOptions {
  unreachable: boolean;
}

export const isImportFailure = (status: string) => status.startsWith("Import failed");
export const isImportSuccess = (status: string) => status.startsWith("Imported");

/** The class of the import's status line: bad after a failure, good after a success. */
export function statusClass(status: string): string {
  if (isImportFailure(status)) return "cs-status bad";
  if (isImportSuccess(status)) return "cs-status good";
  return "cs-status";
}

/** The name a rune option goes by on this page. */
export const optionName = (option: RuneOption) => option.stats?.label ?? "Client recommendation";

/** The import's line, after a success with the page that is now the client's. */
export function statusText(status: string, imported: RuneOption | null): string {
  if (!imported || !isImportSuccess(status)) return status;
  return `${status}. Now in the client: the “${optionName(imported)}” page.`;
}

export interface AutoImportFacts {
  /** The auto-import setting. */
  on: boolean;
  lobbyPicks: boolean;
  /** The champion the pick is locked on, null while the player only hovers. */
  lockedChampion: number | null;
  /** The champion the shown options were loaded for, null when none are shown. */
  optionsChampion: number | null;
  optionCount: number;
  /** The champion imported automatically last, null before the first. */
  lastImported: number | null;
}

/** The champion to import automatically now, or null for nothing to do. */
export function autoImportChampion(facts: AutoImportFacts): number | null {
  const { on, lobbyPicks, lockedChampion, optionsChampion, optionCount, lastImported } = facts;
  if (!on || lobbyPicks || lockedChampion === null || lockedChampion === 0) return null;
  if (optionsChampion !== lockedChampion || optionCount === 0) return null;
  return lockedChampion === lastImported ? null : lockedChampion;
}
