import { describe, expect, it } from "vitest";
import type { SkillStats, StarterStats } from "../../src/shared/stats/statsTypes";
import {
  basicSkillCap,
  nextSkill,
  skillAdvice,
  standardStarters,
  starterPlan,
  type RoleClass,
  type SkillAdvice,
} from "../../src/advisor/buildAdvisor";
import {
  championDetail,
  fixtureData,
  gameStart,
  livePlayer,
  playerOf,
  userRiotId,
} from "../fixtures/advisorFixtures";

describe("starterPlan", () => {
  const data = fixtureData();
  const user = () => playerOf(gameStart(), userRiotId);
  const starters = championDetail().starters ?? [];

  it.each([
    ["at 180 s with a trinket", [3340], 180, "11", true],
    ["at 180.5 s", [3340], 180.5, "11", false],
    ["with an empty inventory", [], 0, "11", true],
    ["with a potion bought", [3340, 2003], 0, "11", false],
    ["on the ARAM map", [3363], 0, "12", false],
  ])("is offered %s: %s", (_, itemIds, time, mapKey, offered) => {
    const player = livePlayer("Ahri", itemIds);
    expect(starterPlan(player, time, mapKey, "MIDDLE", "mage", starters, data) !== null).toBe(
      offered,
    );
  });

  const raw = (name: string) => `game_character_displayname_${name}`;
  it.each<[string, [string, string], number[], boolean]>([
    ["Fiddlesticks with Scarecrow Effigy", ["Fiddlesticks", raw("FiddleSticks")], [3330], true],
    ["Kalista with The Black Spear", ["Kalista", raw("Kalista")], [3599], true],
    ["Kalista with The Black Spear and a ward", ["Kalista", raw("Kalista")], [3599, 3340], true],
    ["Ahri with Kalista's Black Spear", ["Ahri", raw("Ahri")], [3599], false],
    ["Ahri with Scarecrow Effigy, a trinket", ["Ahri", raw("Ahri")], [3330], true],
    ["Kalista with The Black Spear and a potion", ["Kalista", raw("Kalista")], [3599, 2003], false],
  ])("is offered to %s", (_, [championName, rawChampionName], itemIds, offered) => {
    const player = livePlayer(championName, itemIds, [0, 0, 0], { rawChampionName });
    expect(starterPlan(player, 20, "11", "JUNGLE", "mage", starters, data) !== null).toBe(offered);
  });

  it("offers the first starting set of at least 20 games, named and counted per copy", () => {
    expect(starters.map((s) => s.games)).toEqual([19, 25]);
    expect(starterPlan(user(), 15, "11", "MIDDLE", "mage", starters, data)).toEqual({
      items: [
        { id: "1056", name: "Doran's Ring" },
        { id: "2003", name: "Health Potion" },
      ],
      source: "games",
      games: 25,
      winRate: 0.53,
    });
  });

  it("falls back to the standard set when the played set's items are all unknown", () => {
    const unknown: StarterStats[] = [{ items: [990001, 990002], games: 300, winRate: 0.5 }];
    expect(starterPlan(user(), 15, "11", "MIDDLE", "mage", unknown, data)).toEqual({
      items: [
        { id: "1056", name: "Doran's Ring" },
        { id: "2003", name: "Health Potion" },
        { id: "2003", name: "Health Potion" },
      ],
      source: "standard",
    });
    expect(starterPlan(user(), 15, "11", "MIDDLE", "mage", undefined, data)?.source).toBe(
      "standard",
    );
  });

  it.each<[string, unknown]>([
    ["starters that are no list", 1e308],
    ["sets that are no records or hold no list of items", [null, { games: 40, items: 5 }]],
  ])("falls back to the standard set for %s", (_, odd) => {
    const plan = starterPlan(user(), 15, "11", "MIDDLE", "mage", odd as StarterStats[], data);
    expect(plan?.source).toBe("standard");
  });

  it("gives no plan when the static data knows none of the standard items", () => {
    expect(starterPlan(user(), 15, "11", "", "fighter", [], { ...data, items: {} })).toBeNull();
  });

  it.each([
    ["JUNGLE", "assassin", ["1102", "2003"]],
    ["JUNGLE", "tank", ["1103", "2003"]],
    ["JUNGLE", "mage", ["1101", "2003"]],
    ["UTILITY", "tank", ["3865", "2003"]],
    ["UTILITY", "mage", ["3865", "2003"]],
    ["MIDDLE", "mage", ["1056", "2003", "2003"]],
    ["TOP", "tank", ["1054", "2003"]],
    ["", "fighter", ["1055", "2003"]],
    ["BOTTOM", "marksman", ["1055", "2003"]],
  ] as const)("the standard set for %j and %s", (position, role: RoleClass, ids) => {
    expect(standardStarters(position, role)).toEqual(ids);
  });
});

describe("skills", () => {
  const record = (start: string, maxOrder: string[]): SkillStats => ({
    start,
    maxOrder,
    winRate: 0.52,
    games: 800,
  });
  const qew = record("QEW", ["Q", "E", "W"]);
  const ranks = (Q: number, W: number, E: number, R: number) => ({ Q, W, E, R });

  it.each([
    [1, 1],
    [2, 1],
    [3, 2],
    [8, 4],
    [9, 5],
    [18, 5],
  ])("level %d allows basic rank %d", (level, cap) => {
    expect(basicSkillCap(level)).toBe(cap);
  });

  it.each([
    ["level 1, no points", 1, ranks(0, 0, 0, 0), qew, "Q"],
    ["level 2, Q at 1", 2, ranks(1, 0, 0, 0), qew, "E"],
    ["level 3, Q and E at 1", 3, ranks(1, 0, 1, 0), qew, "W"],
    ["level 6, five basic points", 6, ranks(3, 1, 1, 0), record("WEQ", ["W"]), "R"],
    ["level 11, one ultimate point", 11, ranks(5, 1, 3, 1), qew, "R"],
    [
      "level 2, the opening's Q at its cap",
      2,
      ranks(1, 0, 0, 0),
      record("QQE", ["Q", "E", "W"]),
      "E",
    ],
    ["level 7, maxing Q then E", 7, ranks(3, 1, 1, 1), qew, "Q"],
    ["level 8, Q capped at 4", 8, ranks(4, 1, 1, 1), qew, "E"],
    ["level 5, an opening of other letters", 5, ranks(1, 1, 1, 0), record("QWE", ["R", "X"]), "Q"],
    ["all points spent", 4, ranks(2, 1, 1, 0), qew, null],
  ])("%s", (_, level, current, skills, expected) => {
    expect(nextSkill(level, current, skills)).toBe(expected);
  });

  it("adds the next skill to the record, or null without abilities", () => {
    const abilities = { Q: { abilityLevel: 1 }, E: {} };
    expect(skillAdvice(qew, 2, abilities)).toEqual({ ...qew, next: "E" });
    expect(skillAdvice(qew, 2, undefined)).toEqual({ ...qew, next: null });
    expect(skillAdvice(undefined, 2, abilities)).toBeNull();
  });

  it.each<[string, unknown, Partial<SkillAdvice>]>([
    ["a record of none of its fields", {}, { start: "", maxOrder: [], next: "W" }],
    [
      "an order of other values and a start that is no text",
      { start: 7, maxOrder: ["Q", 5, "Q", {}, "E"], winRate: 1e308, games: "800" },
      { start: "", maxOrder: ["Q", "E"], next: "E" },
    ],
  ])("reads %s, odd figures as missing", (_, odd, read) => {
    const advice = skillAdvice(odd as SkillStats, 2, { Q: { abilityLevel: 1 } });
    expect(advice).toMatchObject(read);
    expect([advice?.winRate, advice?.games]).toEqual([NaN, NaN]);
  });

  it("leaves out a skill record that is none", () => {
    expect(skillAdvice(5 as unknown as SkillStats, 2, {})).toBeNull();
  });
});
