import { describe, expect, it } from "vitest";
import type { ChampionDetail, SlotOptions } from "../../src/shared/stats/statsTypes";
import type { ItemData } from "../../src/shared/staticData/staticData";
import {
  completedItems,
  currentBuildSlot,
  detailRows,
  inProgressItem,
  investedGold,
  optionRows,
  optionScore,
  rankSlotOptions,
  threatTags,
  upgradeTargets,
  type OptionRow,
  type SlotOption,
  type Threats,
} from "../../src/advisor/buildAdvisor";
import {
  championDetail,
  fixtureData,
  item,
  livePlayer,
  midGame,
  playerOf,
  slotOptions,
  staticDataOf,
  userRiotId,
} from "../fixtures/advisorFixtures";

const neutral: Threats = {
  adShare: 0.5,
  apShare: 0.5,
  healers: [],
  shielders: [],
  tanks: [],
  ccChampions: [],
  fed: [],
};
const gold = (total: number) => ({ total, purchasable: true });

describe("completed items and the build slot", () => {
  const data = fixtureData();
  it.each([
    ["nothing", [], 1],
    ["boots, a trinket and one completed item", [3020, 3340, 6655], 2],
    ["a component, a potion and an unknown id", [1026, 2003, 424242], 1],
    ["two copies of one item", [3089, 3089], 3],
    ["six completed items", [3089, 3135, 3157, 4645, 6655, 3165], 6],
    ["five completed items and boots", [3089, 3135, 3157, 4645, 6655, 3020], 6],
  ])("%s builds slot %d", (_, itemIds, slot) => {
    const player = livePlayer("Ahri", itemIds);
    expect(currentBuildSlot(completedItems(player, data, "11"))).toBe(slot);
  });

  it("keeps inventory order and duplicates", () => {
    const player = livePlayer("Ahri", [3157, 1026, 6655, 3157]);
    expect(completedItems(player, data)).toEqual(["3157", "6655", "3157"]);
  });
});

describe("optionRows", () => {
  const slot = (games: number): SlotOptions => ({ ...slotOptions(), games });
  const detail = (games: number): ChampionDetail => ({ ...championDetail(), games });

  it.each([
    ["a slot result of 30 games", slot(30), detail(1200), "slot", 0.52, 30],
    ["a slot result of 29 games and a detail of 30", slot(29), detail(30), "final", 0.51, 30],
    ["a detail of 29 games only", null, detail(29), "none", 0.5, 0],
    ["nothing", null, null, "none", 0.5, 0],
  ])("%s gives source %s", (_, slotResult, detailResult, source, baseline, games) => {
    const rows = optionRows({ slot: slotResult, detail: detailResult });
    expect(rows).toMatchObject({ source, baseline, games });
    if (source === "slot") expect(rows.rows).toEqual(slotOptions().options);
    if (source === "final") expect(rows.rows).toEqual(detailRows(detail(30)));
    if (source === "none") expect(rows.rows).toEqual([]);
  });

  it.each<[string, unknown, unknown, string, OptionRow[]]>([
    [
      "a slot result whose options are no list",
      { ...slotOptions(), options: 1e308 },
      null,
      "slot",
      [],
    ],
    [
      "rows without their figures beside a sound one",
      {
        ...slotOptions(),
        options: [
          null,
          { itemId: 3089, games: "150", wins: 84 },
          { itemId: 3157, games: 90, wins: 47 },
        ],
      },
      null,
      "slot",
      [{ itemId: 3157, games: 90, wins: 47, pickRate: 0 }],
    ],
    [
      "a slot result without its win rate, over a detail whose items are no list",
      { ...slotOptions(), winRate: null },
      { ...championDetail(), items: 1e308 },
      "final",
      [],
    ],
    ["a detail's games beyond belief", null, { ...championDetail(), games: 1e308 }, "none", []],
  ])("reads %s", (_, slotResult, detailResult, source, rows) => {
    const read = optionRows({
      slot: slotResult as SlotOptions,
      detail: detailResult as ChampionDetail,
    });
    expect(read).toMatchObject({ source, rows });
  });

  it("gives detail rows the share of the detail's games as pick rate", () => {
    const d = {
      ...championDetail(),
      games: 1000,
      items: [{ itemId: 3089, games: 250, wins: 140, winRate: 0.56 }],
    };
    expect(detailRows(d)).toEqual([{ itemId: 3089, games: 250, wins: 140, pickRate: 0.25 }]);
    expect(detailRows({ ...d, games: 0 })[0].pickRate).toBe(0);
  });
});

describe("optionScore", () => {
  it.each([
    [0, 0, 0, 0.5, 0, 27.5],
    [100, 60, 0.36, 0.5, 4, 80.0],
    [40, 22, 0.1, 0.52, 0, 47.7],
    [50, 20, 0.05, 0.5, -2, 7.8],
    [30, 15, 1.2, 0.5, 12, 72.5],
  ])("(%d games, %d wins, pick %d, baseline %d, bonus %d) scores %d", (g, w, p, b, x, score) => {
    expect(optionScore(g, w, p, b, x)).toBe(score);
  });
});

describe("rankSlotOptions", () => {
  it("keeps known, completed, unowned non-boots rows of 3 games or more, best four first", () => {
    const data = fixtureData();
    const { options, winRate } = slotOptions();
    const ranked = rankSlotOptions(
      options,
      winRate,
      data,
      new Set(["6655"]),
      "mage",
      neutral,
      "11",
    );
    // 6655 is owned, 3020 boots, 1026 a component, 9999 unknown, 6616 has 2 games.
    expect(ranked.map((o) => o.id)).toEqual(["3089", "3165", "4645", "3157"]);
    expect(ranked[0]).toEqual({
      id: "3089",
      name: "Rabadon's Deathcap",
      games: 150,
      winRate: 0.56,
      pickRate: 0.36,
      score: optionScore(150, 84, 0.36, 0.52, 0),
      reasons: [],
    });
    expect(
      rankSlotOptions(options, winRate, data, new Set(), "mage", neutral, "11", 2),
    ).toHaveLength(2);
  });

  it("adds the situational bonus with its reasons and keeps row order on ties", () => {
    const data = fixtureData();
    const rows: OptionRow[] = [
      { itemId: 3089, games: 50, wins: 25, pickRate: 0.1 },
      { itemId: 3135, games: 50, wins: 25, pickRate: 0.1 },
      { itemId: 3165, games: 50, wins: 25, pickRate: 0.1 },
    ];
    const healers = { ...neutral, healers: ["Soraka"] };
    const ranked = rankSlotOptions(rows, 0.5, data, new Set(), "mage", healers);
    expect(ranked.map((o) => [o.id, o.score, o.reasons])).toEqual([
      ["3165", 41.1, ["Anti-heal vs Soraka"]],
      ["3089", 38.6, []],
      ["3135", 38.6, []],
    ]);
  });
});

// Components toward X700 (700 gold), X699 (699), X (875); A to D are plain completed items.
const items: Record<string, ItemData> = {
  "1100": item({ name: "Component of 700", gold: gold(700), into: ["3100"] }),
  "1101": item({ name: "Component of 699", gold: gold(699), into: ["3101"] }),
  "1102": item({ name: "Component of 875", gold: gold(875), into: ["3102"] }),
  "1103": item({ name: "Part Y", gold: gold(800), into: ["3103"] }),
  "1104": item({ name: "Part Z", gold: gold(800), into: ["3104"] }),
  "1200": item({ name: "Small part", gold: gold(300), into: ["1201", "3100"] }),
  "1201": item({ name: "Mid part", gold: gold(900), from: ["1200"], into: ["3300"] }),
  "1001": item({ name: "Boots", tags: ["Boots"], gold: gold(300), into: ["3300"] }),
  "3100": item({ name: "X700", gold: gold(3000), from: ["1100", "1200"] }),
  "3101": item({ name: "X699", gold: gold(3000), from: ["1101"] }),
  "3102": item({ name: "X", gold: gold(3000), from: ["1102"] }),
  "3103": item({ name: "Y", gold: gold(3000), from: ["1103"] }),
  "3104": item({ name: "Z", gold: gold(3000), from: ["1104"] }),
  "3200": item({ name: "A", gold: gold(3000) }),
  "3201": item({ name: "B", gold: gold(3000), from: ["1100"] }),
  "3202": item({ name: "C", gold: gold(3000) }),
  "3203": item({ name: "D", gold: gold(3000) }),
  "3300": item({ name: "Deep", gold: gold(3200), from: ["1201"] }),
};
const data = staticDataOf(items);
const row = (itemId: number, games = 40, wins = 20): OptionRow => ({
  itemId,
  games,
  wins,
  pickRate: 0.2,
});
const abcdRows = [row(3200, 90, 50), row(3201, 80, 44), row(3202, 70, 38), row(3203, 60, 32)];
const abcd = rankSlotOptions(abcdRows, 0.5, data, new Set(), "fighter", neutral);

function promote(owned: string[], rows: OptionRow[], options: SlotOption[] = abcd): SlotOption[] {
  return inProgressItem(options, rows, 0.5, owned, data, new Set(), "fighter", neutral);
}

describe("investedGold and upgradeTargets", () => {
  it("sums the owned parts of an item's recipe, each copy once", () => {
    expect(investedGold("3100", ["1100", "1200", "1200"], data)).toBe(1000);
    expect(investedGold("3300", ["1200"], data)).toBe(300);
    expect(investedGold("3200", ["1100"], data)).toBe(0);
  });

  it("walks unfinished components to the nearest completed items, each once", () => {
    expect(upgradeTargets(["1200", "1100", "1001", "3202", "4040"], data)).toEqual([
      "3300",
      "3100",
    ]);
    expect(upgradeTargets(["1201"], data)).toEqual(["3300"]);
  });
});

describe("inProgressItem", () => {
  it.each([
    ["699 gold toward an item", ["1101"], [...abcdRows, row(3101)], false],
    ["700 gold toward an item", ["1100"], [...abcdRows, row(3100)], true],
  ])("%s promotes it: %s", (_, owned, rows, promoted) => {
    const result = promote(owned, rows);
    expect(result[0].inProgress === true).toBe(promoted);
  });

  it("puts a started item with a row first and pushes the last option out", () => {
    const result = promote(["1102"], [...abcdRows, row(3102, 40, 24)]);
    expect(result.map((o) => o.name)).toEqual(["X", "A", "B", "C"]);
    expect(result[0]).toMatchObject({ id: "3102", games: 40, winRate: 0.6, inProgress: true });
    expect(result[0].score).toBe(optionScore(40, 24, 0.2, 0.5, 0));
    expect(abcd[0].inProgress).toBeUndefined();
  });

  it("gives a started item without a row zero statistics", () => {
    const result = promote(["1102"], abcdRows);
    expect(result[0]).toEqual({
      id: "3102",
      name: "X",
      games: 0,
      winRate: 0,
      pickRate: 0,
      score: 0,
      reasons: [],
      inProgress: true,
    });
    expect(promote(["1102"], [], [])).toEqual([result[0]]);
  });

  it("promotes a row with too few games to be ranked, scored from its row", () => {
    const rows = [...abcdRows, row(3102, 2, 2)];
    expect(
      rankSlotOptions(rows, 0.5, data, new Set(), "fighter", neutral).map((o) => o.id),
    ).not.toContain("3102");
    expect(promote(["1102"], rows)[0]).toMatchObject({
      id: "3102",
      games: 2,
      score: optionScore(2, 2, 0.2, 0.5, 0),
    });
  });

  it("moves an option already listed to the front and keeps the list's length", () => {
    const options = [abcd[0], abcd[1], { ...abcd[2], id: "3102", name: "X" }];
    const result = promote(["1102"], abcdRows, options);
    expect(result.map((o) => o.name)).toEqual(["X", "A", "B"]);
    expect(result[0]).toMatchObject({ ...options[2], inProgress: true });
  });

  it("leaves the options alone when the top option holds as much invested gold", () => {
    // B builds from the 700-gold part too, and is the top option.
    const topB = [abcd[1], abcd[0]];
    expect(promote(["1100"], [...abcdRows, row(3100)], topB)).toEqual(topB);
    const topX = rankSlotOptions(
      [row(3100, 90, 60), ...abcdRows],
      0.5,
      data,
      new Set(),
      "fighter",
      neutral,
    );
    expect(promote(["1100"], [row(3100, 90, 60), ...abcdRows], topX)[0]).not.toHaveProperty(
      "inProgress",
    );
  });

  it.each([
    ["more games wins a tie of invested gold", [row(3103, 10), row(3104, 50)], "3104"],
    ["the first found wins a tie of games too", [row(3103, 10), row(3104, 10)], "3103"],
  ])("%s", (_, rows, expected) => {
    expect(promote(["1103", "1104"], rows, [])[0].id).toBe(expected);
  });
});

describe("threatTags", () => {
  it.each([
    ["shares of 0.5", neutral, []],
    [
      "an AD share of exactly 0.6",
      { ...neutral, adShare: 0.6, apShare: 0.4 },
      [["Armor", "armor"]],
    ],
    ["an AP share of 0.7", { ...neutral, adShare: 0.3, apShare: 0.7 }, [["Magic Resist", "mr"]]],
    [
      "one healer and one tank",
      { ...neutral, healers: ["A"], tanks: ["B"] },
      [["Anti-heal", "heal"]],
    ],
    [
      "two of everything and two fed",
      {
        ...neutral,
        healers: ["A", "B"],
        tanks: ["A", "B"],
        ccChampions: ["A", "B"],
        shielders: ["A", "B"],
        fed: [
          { champion: "Zed", kda: "8/1/0", damage: "AD" as const },
          { champion: "Lux", kda: "5/0/1", damage: "AP" as const },
        ],
      },
      [
        ["Anti-heal", "heal"],
        ["Penetration", "pen"],
        ["Tenacity", "cc"],
        ["Anti-shield", "shield"],
        ["Fed Zed", "fed"],
        ["Fed Lux", "fed"],
      ],
    ],
  ])("%s", (_, threats, expected) => {
    expect(threatTags(threats).map((t) => [t.label, t.kind])).toEqual(expected);
  });
});

describe("slot options in the fixture game", () => {
  it("advises the user's second slot with the Void Staff that the held wand started", () => {
    const fixture = fixtureData();
    const user = playerOf(midGame(), userRiotId);
    const completed = completedItems(user, fixture);
    expect(currentBuildSlot(completed)).toBe(2);
    const rows = optionRows({ slot: slotOptions(), detail: championDetail() });
    const owned = new Set(completed);
    const ranked = rankSlotOptions(rows.rows, rows.baseline, fixture, owned, "mage", neutral);
    const heldIds = user.items.map((entry) => String(entry.itemID));
    const options = inProgressItem(
      ranked,
      rows.rows,
      rows.baseline,
      heldIds,
      fixture,
      owned,
      "mage",
      neutral,
    );
    expect(ranked.map((o) => o.name)).toEqual([
      "Rabadon's Deathcap",
      "Morellonomicon",
      "Shadowflame",
      "Zhonya's Hourglass",
    ]);
    // Void Staff (60 games in the rows) wins the tie of 850 invested gold over Morellonomicon.
    expect(options.map((o) => o.name)).toEqual([
      "Void Staff",
      "Rabadon's Deathcap",
      "Morellonomicon",
      "Shadowflame",
    ]);
    expect(options[0]).toMatchObject({ inProgress: true, games: 60 });
  });
});
