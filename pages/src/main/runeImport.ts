// The champion-select import: the rune page, the summoner spells and the item set, by hand or by
// itself when the pick is locked in, and the stored auto-import setting.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { minBuildGames } from "../advisor/slotOptions";
import { type ChampSelectState } from "../shared/client/clientChampSelect";
import {
  CheckedFailure,
  clientMessage,
  isNoActiveDelegate,
  serialQueue,
} from "../shared/client/clientRequest";
import {
  type RuneOption,
  importRunePage,
  leftPageMissing,
  setSummonerSpells,
} from "../shared/client/clientRunes";
import { surfacesOf } from "../shared/game/gameMode";
import { failureMessage, writeLog } from "../shared/host/pageLog";
import { loadStored, storeText } from "../shared/settings/storedSettings";
import type { StaticData } from "../shared/staticData/staticData";
import type { ChampionDetail } from "../shared/stats/statsTypes";
import { type AutoImportFacts, autoImportChampion } from "./champSelectModel";
import { buildItemSetBlocks, writeItemSet } from "./itemSet";

export const autoImportKey = "autoImport";
export const importRetryMs = 1500;
export const importingText = "Importing…";
const notAcceptingText = "League isn't accepting rune pages right now. Try again in a few seconds.";

/** On unless storage holds exactly "false". */
export function getAutoImport(): boolean {
  return loadStored(autoImportKey) !== "false";
}

/** The auto-import setting, read once when the page is shown; the setter also stores it. */
export function useAutoImport(): [boolean, (on: boolean) => void] {
  const [on, setOn] = useState(getAutoImport);
  const set = useCallback((next: boolean) => {
    setOn(next);
    storeText(autoImportKey, next ? "true" : "false");
  }, []);
  return [on, set];
}

/** What an import writes for, taken from the page when it starts. */
export interface ImportTarget {
  state: ChampSelectState;
  championId: number;
  championName: string;
  map: number;
  detail: ChampionDetail | null;
  data: StaticData;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function writePageAndSpells(option: RuneOption, target: ImportTarget): Promise<void> {
  await importRunePage(option, target.championName);
  // The mode's own spells stay where the mode sets them.
  if (!surfacesOf(target.state.mode).spells) return;
  await setSummonerSpells(Array.isArray(option.spellIds) ? option.spellIds : [], target.state);
}

/** The item set when the champion's statistics hold a build: the status suffix. */
async function writeBuild(target: ImportTarget): Promise<string> {
  const { detail, championName } = target;
  const items = detail?.items;
  if (!surfacesOf(target.state.mode).itemSet) return "";
  if (!detail || !Array.isArray(items) || items.length === 0 || !(detail.games >= minBuildGames)) {
    return "";
  }
  try {
    const blocks = buildItemSetBlocks(items, target.data, target.map);
    await writeItemSet(target.championId, championName, target.map, blocks);
    return " and the item set";
  } catch (error) {
    writeLog("ERROR", `Item set import for ${championName} failed: ${failureMessage(error)}`);
    return " (item set failed, see log)";
  }
}

/** The status line's reason; what a read-back found after a failed write stays in it. */
function failedText(error: unknown): string {
  if (!isNoActiveDelegate(error)) return clientMessage(error);
  return error instanceof CheckedFailure
    ? `${notAcceptingText} ${error.outcome}`
    : notAcceptingText;
}

async function importNow(
  option: RuneOption,
  target: ImportTarget,
  report: (status: string) => void,
): Promise<void> {
  const name = target.championName;
  try {
    try {
      await writePageAndSpells(option, target);
    } catch (error) {
      // A page deleted and not put back is not imported over as if nothing had happened.
      if (!isNoActiveDelegate(error) || leftPageMissing(error)) throw error;
      await sleep(importRetryMs);
      await writePageAndSpells(option, target);
    }
  } catch (error) {
    report(`Import failed: ${failedText(error)}`);
    writeLog("ERROR", `Rune import for ${name} failed: ${failureMessage(error)}`);
    return;
  }
  const done = `Imported runes, spells${await writeBuild(target)} for ${name}`;
  report(done);
  writeLog("INFO", done);
}

const runWholeImport = serialQueue();

/**
 * Writes the option's rune page and spells, then the champion's item set, reporting on the
 * status line. The target is fixed when the import is asked for, so a champion hovered meanwhile
 * never mixes into it; imports run one after another.
 */
export function importRuneOption(
  option: RuneOption,
  target: ImportTarget,
  report: (status: string) => void,
): Promise<void> {
  // Nothing is written into a mode without rune pages, whatever asked for it.
  if (!surfacesOf(target.state.mode).runes) return Promise.resolve();
  report(importingText);
  return runWholeImport(() => importNow(option, target, report));
}

/** Imports the locked champion's first option once, as `autoImportChampion` decides. Gives
 * the call that notes an import the player chose by hand: a page chosen for the champion that is
 * then locked counts as that champion's import, and the lock-in keeps it. */
export function useAutoImportRule(
  facts: Omit<AutoImportFacts, "lastImported">,
  importFirst: (option: RuneOption) => void,
  options: readonly RuneOption[],
): (champion: number) => void {
  const memory = useRef<number | null>(null);
  useEffect(() => {
    const champion = autoImportChampion({ ...facts, lastImported: memory.current });
    if (champion === null) return;
    // Set first, so that a failed automatic import is not repeated.
    memory.current = champion;
    importFirst(options[0]);
  });
  return (champion) => {
    memory.current = champion;
  };
}
