import { describe, expect, it } from "vitest";
import {
  type AutoImportFacts,
  autoImportChampion,
  roleWord,
  winRateBarWidth,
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

describe("the lists' words and bars", () => {
  it.each([
    [0.3, "4%"],
    [0.4, "4%"],
    [0.55, "60.00000000000001%"],
    [0.525, "50%"],
    [0.65, "100%"],
    [0.9, "100%"],
  ])("a win rate of %s gives a bar of %s", (winRate, width) => {
    expect(winRateBarWidth(winRate)).toBe(width);
  });

  it("writes role words", () => {
    expect(["utility", "MIDDLE", "", "FILL"].map(roleWord)).toEqual([
      "support",
      "mid",
      "your role",
      "your role",
    ]);
  });
});
