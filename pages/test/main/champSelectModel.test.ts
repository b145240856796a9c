import { describe, expect, it } from "vitest";
import {
  type AutoImportFacts,
  autoImportChampion,
  laneMatchup,
  roleWord,
  winRateBarWidth,
} from "../../src/main/champSelectModel";
import type { ChampionDetail } from "../../src/shared/stats/statsTypes";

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

describe("laneMatchup", () => {
  const syndra = 134;
  const detail = (extra: Partial<ChampionDetail>): ChampionDetail => ({
    games: 5000,
    winRate: 0.52,
    pickRate: 0.1,
    banRate: 0.05,
    position: "MIDDLE",
    matchups: [{ opponentId: zed, games: 40, wins: 22, winRate: 0.55 }],
    ...extra,
  });
  const section = { games: 354, winRate: 0.51 };

  it.each<[string, ChampionDetail | null, number | undefined, object | undefined]>([
    [
      "the opponent among the most common",
      detail({ matchup: section }),
      zed,
      { games: 40, winRate: 0.55 },
    ],
    [
      "the opponent only in the detail's own section",
      detail({ matchup: section }),
      syndra,
      section,
    ],
    ["no section and not in the list", detail({}), syndra, undefined],
    ["an empty section", detail({ matchup: null }), syndra, undefined],
    [
      "a section without figures",
      detail({ matchup: { games: "many", winRate: NaN } as never }),
      syndra,
      undefined,
    ],
    ["no opponent", detail({ matchup: section }), undefined, undefined],
    ["no detail", null, zed, undefined],
  ])("%s", (_name, given, opponent, expected) => {
    expect(laneMatchup(given, opponent)).toEqual(expected);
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
