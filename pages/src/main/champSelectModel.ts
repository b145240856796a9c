// The champion-select page's rules that need no rendering: what rune options are loaded for, and
// when the pick locked in imports by itself.
import type { RuneOption } from "../shared/clientOps";
import type { ChampionDetail } from "../shared/statsTypes";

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
