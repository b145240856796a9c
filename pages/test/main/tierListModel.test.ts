import { describe, expect, it } from "vitest";
import type { ChampionStatsRow, HealthReport } from "../../src/shared/stats/statsTypes";
import {
  assignTiers,
  availableTierQueues,
  patchOrderKey,
  tierScore,
} from "../../src/main/tierListModel";

let nextId = 1;
function row(games: number, fields: Partial<ChampionStatsRow> = {}): ChampionStatsRow {
  const wins = Math.round(games / 2);
  return {
    championId: nextId++,
    position: "MIDDLE",
    games,
    wins,
    winRate: wins / games,
    pickRate: 0.05,
    banRate: 0.01,
    ...fields,
  };
}

const rows = (count: number, games: number, fields: Partial<ChampionStatsRow> = {}) =>
  Array.from({ length: count }, () => row(games, fields));

/** Rows with strictly falling scores, so the tier sizes can be read off in order. */
const falling = (count: number) =>
  Array.from({ length: count }, (_, i) => row(1000, { wins: 900 - i * 5 }));

function tierSizes(ranked: ReturnType<typeof assignTiers>): number[] {
  return ["S+", "S", "A", "B", "C", "D"].map((t) => ranked.filter((r) => r.tier === t).length);
}

describe("assignTiers: which rows are ranked", () => {
  it.each([
    [
      "35 of 40 rows at the pick-rate floor: only those 35",
      [...rows(35, 25), ...rows(5, 25, { pickRate: 0.004 })],
      35,
    ],
    ["29 of 40 at the floor: all 40", [...rows(29, 25), ...rows(11, 25, { pickRate: 0.001 })], 40],
    [
      "exactly 20 games and a pick rate of exactly 0.005 are preferred",
      [...rows(30, 20, { pickRate: 0.005 }), ...rows(3, 19)],
      30,
    ],
    [
      "25 rows of 20+ games and 12 of 10 to 19: all 37",
      [...rows(25, 20), ...rows(6, 10), ...rows(6, 19), ...rows(4, 9)],
      37,
    ],
    ["no row with 10 games", rows(8, 9), 0],
  ])("%s", (_name, input, expected) => {
    expect(assignTiers(input)).toHaveLength(expected);
  });
});

describe("assignTiers: tier sizes", () => {
  it.each([
    [30, [2, 5, 8, 9, 5, 1]],
    [100, [5, 15, 25, 30, 15, 10]],
    [10, [1, 2, 3, 3, 1, 0]],
    [5, [1, 1, 1, 2, 0, 0]],
    [1, [1, 0, 0, 0, 0, 0]],
  ])("%i rows", (count, sizes) => {
    const ranked = assignTiers(falling(count));
    expect(tierSizes(ranked)).toEqual(sizes);
    expect(ranked.map((r) => r.tier)).toEqual(ranked.map((r) => r.tier).sort(tierOrder));
  });
});

function tierOrder(a: string, b: string): number {
  const order = ["S+", "S", "A", "B", "C", "D"];
  return order.indexOf(a) - order.indexOf(b);
}

describe("assignTiers: scores and order", () => {
  it.each([
    ["pick rate above the cap", 0.2, 53],
    ["pick rate 0.01", 0.01, 50.2],
  ])("100 wins of 200 games, %s", (_name, pickRate, score) => {
    expect(tierScore(row(200, { wins: 100, pickRate }))).toBeCloseTo(score, 10);
  });

  it("sorts by score, best first, keeping the service's order on equal scores", () => {
    const input = [
      row(100, { wins: 40 }),
      row(100, { wins: 60 }),
      row(100),
      row(100, { wins: 60 }),
    ];
    const ids = input.map((r) => r.championId);
    const ranked = assignTiers(input);
    expect(ranked.map((r) => r.championId)).toEqual([ids[1], ids[3], ids[2], ids[0]]);
    expect(ranked[0].score).toBeCloseTo(100 * (160 / 300) + 1, 10);
  });
});

describe("patchOrderKey", () => {
  it("reads each part as three digits, so 14.9 is older than 14.10", () => {
    expect(patchOrderKey("14.23.1")).toBe(14023001);
    expect(patchOrderKey("14.9")).toBeLessThan(patchOrderKey("14.10"));
  });
});

describe("availableTierQueues", () => {
  const report = (...queues: [number, string, number][]): HealthReport => ({
    queues: queues.map(([queue, patch, matches]) => ({ queue, patch, matches })),
  });

  it.each([
    ["no report", null, ["420"]],
    ["an empty report", report(), ["420"]],
    [
      "the newest patch of Swiftplay has too few matches",
      report([480, "14.23", 500], [480, "14.24", 120]),
      ["420"],
    ],
    [
      "the newest patch of Swiftplay has enough",
      report([480, "14.23", 120], [480, "14.24", 500]),
      ["420", "480"],
    ],
    [
      "equal patch keys: the first entry counts",
      report([450, "14.24", 300], [450, "14.24", 10]),
      ["420", "450"],
    ],
    ["14.10 is newer than 14.9", report([450, "14.10", 299], [450, "14.9", 900]), ["420"]],
    [
      "offered in the fixed order",
      report([450, "15.1", 300], [480, "15.1", 301], [420, "15.1", 0]),
      ["420", "480", "450"],
    ],
  ])("%s", (_name, input, expected) => {
    expect(availableTierQueues(input)).toEqual(expected);
  });
});
