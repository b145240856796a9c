import { describe, expect, it } from "vitest";
import {
  type AutoImportFacts,
  type LoadedOptions,
  autoImportChampion,
  currentLoad,
} from "../../src/main/champSelectModel";

const ahri = 103;
const zed = 238;

/** Locked on Zed, Zed's two options shown, nothing imported yet: an import is due. */
const due: AutoImportFacts = {
  on: true,
  lobbyPicks: false,
  lockedChampion: zed,
  optionsChampion: zed,
  optionCount: 2,
  lastImported: null,
};

describe("autoImportChampion", () => {
  it.each<[string, Partial<AutoImportFacts>, number | null]>([
    ["the locked champion's options are shown", {}, zed],
    ["the setting is off", { on: false }, null],
    ["the queue uses lobby picks", { lobbyPicks: true }, null],
    ["the player only hovers", { lockedChampion: null }, null],
    ["the client reports no champion", { lockedChampion: 0, optionsChampion: 0 }, null],
    ["the shown options are the hovered champion's", { optionsChampion: ahri }, null],
    ["the options are still loading", { optionsChampion: null, optionCount: 0 }, null],
    ["the champion has no options", { optionCount: 0 }, null],
    ["this champion was imported already", { lastImported: zed }, null],
    ["a champion taken from the ARAM bench", { lastImported: ahri }, zed],
  ])("when %s", (_name, change, expected) => {
    expect(autoImportChampion({ ...due, ...change })).toBe(expected);
  });
});

describe("currentLoad", () => {
  const loaded: LoadedOptions = {
    championId: ahri,
    position: "MIDDLE",
    map: 11,
    opponent: zed,
    detail: null,
    options: [],
  };
  const key = { championId: ahri, position: "MIDDLE", map: 11, opponent: zed };

  it.each<[string, Partial<typeof key>, boolean]>([
    ["the same champion, position, map and opponent", {}, true],
    ["another champion", { championId: zed }, false],
    ["another position", { position: "TOP" }, false],
    ["another map", { map: 12 }, false],
    ["an opponent known since", { opponent: 99 }, false],
    ["an opponent no longer known", { opponent: undefined }, false],
  ])("keeps a load only for %s", (_name, change, kept) => {
    expect(currentLoad(loaded, { ...key, ...change })).toBe(kept ? loaded : null);
  });

  it("has nothing before the first load", () => {
    expect(currentLoad(null, key)).toBeNull();
  });
});
