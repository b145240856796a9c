import { describe, expect, it } from "vitest";
import {
  championRecords,
  mainPosition,
  summarizeGames,
  yourPicksForPosition,
} from "../../src/profile/historyStats";
import type { GameRecord } from "../../src/shared/stats/matchHistory";
import { customGame, gameRecord as g, remakeGame, times } from "../support/gameRecords";

describe("summarizeGames", () => {
  const cases: Array<{ name: string; games: GameRecord[]; want: Record<string, number> }> = [
    {
      name: "an empty list gives zeros, never a division by zero",
      games: [],
      want: {
        games: 0,
        wins: 0,
        winRate: 0,
        kda: 0,
        avgKills: 0,
        avgDeaths: 0,
        avgAssists: 0,
        csPerMin: 0,
        visionPerMin: 0,
        damagePerMin: 0,
      },
    },
    {
      name: "remakes and custom games count nowhere",
      games: [
        g({
          win: true,
          kills: 4,
          deaths: 2,
          assists: 6,
          cs: 200,
          visionScore: 20,
          damage: 20000,
          durationMin: 20,
        }),
        remakeGame({ win: true, kills: 30, cs: 900 }),
        customGame({ win: true, kills: 30, cs: 900 }),
      ],
      want: {
        games: 1,
        wins: 1,
        winRate: 1,
        kda: 5,
        avgKills: 4,
        avgDeaths: 2,
        avgAssists: 6,
        csPerMin: 10,
        visionPerMin: 1,
        damagePerMin: 1000,
      },
    },
    {
      name: "CS and vision per minute use the Rift games, damage all counted games",
      games: [
        g({ queueId: 420, cs: 300, visionScore: 30, damage: 30000, durationMin: 30 }),
        g({ queueId: 450, cs: 900, visionScore: 90, damage: 30000, durationMin: 30 }),
      ],
      want: { games: 2, csPerMin: 10, visionPerMin: 1, damagePerMin: 1000 },
    },
    {
      name: "only ARAM games leave CS per minute at 0",
      games: [g({ queueId: 450, cs: 500, durationMin: 20 })],
      want: { games: 1, csPerMin: 0, visionPerMin: 0 },
    },
    {
      name: "deathless games divide the KDA by 1",
      games: [
        g({ kills: 3, deaths: 0, assists: 4 }),
        g({ kills: 1, deaths: 0, assists: 0, win: true }),
      ],
      want: { kda: 8, avgDeaths: 0, winRate: 0.5, avgKills: 2 },
    },
  ];
  it.each(cases)("$name", ({ games, want }) => {
    const summary = summarizeGames(games);
    for (const [field, value] of Object.entries(want)) {
      expect(summary[field as keyof typeof summary], field).toBeCloseTo(value, 9);
    }
  });
});

describe("championRecords", () => {
  const cases: Array<{ name: string; games: GameRecord[]; want: Array<[number, number, number]> }> =
    [
      {
        name: "most games first, then most wins",
        games: [
          g({ championId: 1, win: true }),
          g({ championId: 2 }),
          g({ championId: 2 }),
          g({ championId: 3, win: true }),
          g({ championId: 3, win: true }),
        ],
        want: [
          [3, 2, 2],
          [2, 2, 0],
          [1, 1, 1],
        ],
      },
      {
        name: "full ties keep the most recently played champion first",
        games: [
          g({ championId: 7 }),
          g({ championId: 5 }),
          g({ championId: 9 }),
          g({ championId: 5 }),
          g({ championId: 7 }),
          g({ championId: 9 }),
        ],
        want: [
          [7, 2, 0],
          [5, 2, 0],
          [9, 2, 0],
        ],
      },
      {
        name: "uncounted games are left out",
        games: [remakeGame({ championId: 4 }), customGame({ championId: 4 }), g({ championId: 6 })],
        want: [[6, 1, 0]],
      },
    ];
  it.each(cases)("$name", ({ games, want }) => {
    expect(championRecords(games).map((r) => [r.championId, r.games, r.wins])).toEqual(want);
  });

  it("sums kills, deaths and assists before dividing", () => {
    const [record] = championRecords([
      g({ kills: 10, deaths: 0, assists: 0 }),
      g({ kills: 0, deaths: 4, assists: 2 }),
    ]);
    expect(record.kda).toBe(3);
  });
});

describe("yourPicksForPosition", () => {
  const history = [
    g({ championId: 1, position: "MIDDLE" }),
    g({ championId: 1, position: "MIDDLE" }),
    g({ championId: 2, position: "MIDDLE" }),
    g({ championId: 3, position: "MIDDLE", queueId: 450 }),
    g({ championId: 4, position: "TOP" }),
    remakeGame({ championId: 5, position: "MIDDLE" }),
  ];
  const cases: Array<{
    name: string;
    position: string;
    unavailable?: number[];
    count?: number;
    want: number[];
  }> = [
    { name: "compares positions without regard to case", position: "middle", want: [1, 2] },
    {
      name: "skips an unavailable champion and moves the next up",
      position: "MIDDLE",
      unavailable: [1],
      want: [2],
    },
    { name: "cuts the list at count", position: "MIDDLE", count: 1, want: [1] },
    { name: "another position has its own picks", position: "Top", want: [4] },
    { name: "a position never played gives none", position: "JUNGLE", want: [] },
  ];
  it.each(cases)("$name", ({ position, unavailable = [], count, want }) => {
    expect(
      yourPicksForPosition(history, position, new Set(unavailable), count).map((r) => r.championId),
    ).toEqual(want);
  });

  it("returns five picks when no count is given", () => {
    const many = [1, 2, 3, 4, 5, 6, 7].map((championId) => g({ championId }));
    expect(yourPicksForPosition(many, "MIDDLE", new Set())).toHaveLength(5);
  });
});

describe("mainPosition", () => {
  const cases: Array<{ name: string; games: GameRecord[]; want: string }> = [
    {
      name: "the most played position",
      games: [g({ position: "TOP" }), ...times(2, { position: "JUNGLE" })],
      want: "JUNGLE",
    },
    {
      name: "a tie goes to the position played most recently",
      games: [
        g({ position: "MIDDLE" }),
        g({ position: "TOP" }),
        g({ position: "TOP" }),
        g({ position: "MIDDLE" }),
      ],
      want: "MIDDLE",
    },
    {
      name: "games without a position are ignored",
      games: [...times(3, { position: "" }), g({ position: "UTILITY" })],
      want: "UTILITY",
    },
    {
      name: "uncounted games are ignored",
      games: [...times(3, { position: "TOP", counted: false }), g({ position: "BOTTOM" })],
      want: "BOTTOM",
    },
    {
      name: "nothing counted gives an empty text",
      games: [remakeGame(), g({ position: "" })],
      want: "",
    },
  ];
  it.each(cases)("$name", ({ games, want }) => {
    expect(mainPosition(games)).toBe(want);
  });
});
