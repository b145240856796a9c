// The champion-select page's rules that need no rendering: which rune options belong to what the
// page shows now, and when the pick locked in imports by itself.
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

const sameKey = (a: OptionsKey, b: OptionsKey) =>
  a.championId === b.championId &&
  a.position === b.position &&
  a.map === b.map &&
  a.opponent === b.opponent;

/**
 * The load when it was made for what the page shows now, else null: options of the champion
 * hovered a moment ago are never shown, imported or mixed with the champion locked since.
 */
export function currentLoad(loaded: LoadedOptions | null, key: OptionsKey): LoadedOptions | null {
  return loaded !== null && sameKey(loaded, key) ? loaded : null;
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
