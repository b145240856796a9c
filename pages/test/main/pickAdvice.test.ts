import { afterEach, describe, expect, it, vi } from "vitest";
import type { StatsUnreachable } from "../../src/shared/stats/statsRequest";
import type {
  ChampionDetail,
  ChampionStatsRow,
  RunePageStats,
} from "../../src/shared/stats/statsTypes";
import { fetchRoutes } from "../support/fetchRoutes";

type PickAdvice = typeof import("../../src/main/pickAdvice");

// A fresh module per test: the statistics cache lives as long as the module.
async function freshAdvice(): Promise<PickAdvice> {
  vi.resetModules();
  return import("../../src/main/pickAdvice");
}

afterEach(() => vi.unstubAllGlobals());

function row(
  championId: number,
  games: number,
  wins: number,
  extra: Partial<ChampionStatsRow> = {},
) {
  return {
    championId,
    position: "MIDDLE",
    games,
    wins,
    winRate: games ? wins / games : 0,
    pickRate: 0.05,
    banRate: 0.05,
    ...extra,
  };
}

function detail(extra: Partial<ChampionDetail> = {}): ChampionDetail {
  return { games: 1000, winRate: 0.5, pickRate: 0.1, banRate: 0.1, position: "MIDDLE", ...extra };
}

function page(id: number, games: number, winRate: number): RunePageStats {
  return { primaryStyleId: 8100, subStyleId: 8200, perkIds: [id, 2, 3], games, winRate };
}

describe("smoothedWinRate", () => {
  it.each([
    ["no games, default prior", { games: 0, wins: 0 }, undefined, 0.5],
    ["no games, prior 200", { games: 0, wins: 0 }, 200, 0.5],
    ["6 of 10 with prior 60", { games: 10, wins: 6 }, 60, 36 / 70],
    ["6 of 10 with the default prior", { games: 10, wins: 6 }, undefined, 16 / 30],
  ])("%s", async (_name, record, prior, expected) => {
    const { smoothedWinRate } = await freshAdvice();
    expect(smoothedWinRate(record, prior)).toBeCloseTo(expected, 12);
  });
});

describe("pick lists", () => {
  it("strong picks need 10 games, skip excluded champions, rank by the smoothed rate", async () => {
    const { rankStrongPicks } = await freshAdvice();
    const rows = [row(1, 9, 9), row(2, 10, 6), row(3, 1000, 530), row(4, 500, 300), row(5, 40, 30)];
    const picks = rankStrongPicks(rows, new Set([5]), 5);
    expect(picks.map((p) => p.championId)).toEqual([4, 3, 2]);
    expect(picks[0]).toEqual({ championId: 4, winRate: 0.6, games: 500, note: "60% WR" });
  });

  it("equal scores keep the service's order and n caps the list", async () => {
    const { rankStrongPicks } = await freshAdvice();
    const rows = [row(7, 100, 55), row(8, 100, 55), row(9, 100, 55)];
    expect(rankStrongPicks(rows, new Set(), 2).map((p) => p.championId)).toEqual([7, 8]);
  });

  it("counter picks invert the opponent's matchups", async () => {
    const { rankCounterPicks } = await freshAdvice();
    const opponent = detail({
      matchups: [
        { opponentId: 10, games: 100, wins: 40, winRate: 0.4 },
        { opponentId: 11, games: 9, wins: 0, winRate: 0 },
        { opponentId: 12, games: 10, wins: 5, winRate: 0.5 },
        { opponentId: 13, games: 200, wins: 150, winRate: 0.75 },
      ],
    });
    const picks = rankCounterPicks(opponent, new Set(), 5);
    expect(picks.map((p) => p.championId)).toEqual([10, 12, 13]);
    expect(picks[0]).toMatchObject({ winRate: 0.6, games: 100, note: "60% in lane" });
    expect(rankCounterPicks(null, new Set())).toEqual([]);
  });

  it("protecting bans keep only opponents strictly above an even smoothed rate", async () => {
    const { protectingBans } = await freshAdvice();
    const mine = detail({
      matchups: [
        { opponentId: 20, games: 100, wins: 50, winRate: 0.5 },
        { opponentId: 21, games: 100, wins: 30, winRate: 0.3 },
        { opponentId: 22, games: 100, wins: 45, winRate: 0.45 },
        { opponentId: 23, games: 100, wins: 20, winRate: 0.2 },
      ],
    });
    const bans = protectingBans(mine, new Set([23]));
    expect(bans.map((b) => b.championId)).toEqual([21, 22]);
    expect(bans[0]).toMatchObject({ winRate: 0.7, games: 100, note: "you win 30%" });
  });
});

describe("rankBanTargets", () => {
  const rows = [
    row(1, 500, 275, { position: "TOP", pickRate: 0.1, banRate: 0.1 }),
    row(1, 50, 30, { position: "MIDDLE", pickRate: 0.02, banRate: 0.1 }),
    row(2, 400, 224, { position: "MIDDLE", pickRate: 0.1, banRate: 0.05 }),
    row(3, 300, 120, { position: "MIDDLE", pickRate: 0.2, banRate: 0.2 }),
    row(4, 9, 9, { position: "MIDDLE" }),
  ];

  it("prefers the row of the player's position and weights it by 1.5", async () => {
    const { rankBanTargets } = await freshAdvice();
    const bans = rankBanTargets(rows, "middle", new Set());
    expect(bans.map((b) => b.championId)).toEqual([2, 1, 3]);
    expect(bans[1]).toMatchObject({ games: 50, note: "60% WR · 10% banned" });
  });

  it("without a position ranks each champion by its most played row, unweighted", async () => {
    const { rankBanTargets } = await freshAdvice();
    const bans = rankBanTargets(rows, undefined, new Set());
    expect(bans.map((b) => [b.championId, b.games])).toEqual([
      [1, 500],
      [2, 400],
      [3, 300],
    ]);
  });
});

describe("runeOptions", () => {
  const spells = [{ spellIds: [4, 14] }, { spellIds: [4, 12] }];

  it("puts the matchup page second only when it scores more than 0.03 below", async () => {
    const { runeOptions } = await freshAdvice();
    // 1000 games at 0.58 scores ~0.5796; 1000 at 0.54 ~0.5396 (behind); at 0.56 ~0.5596.
    const cases: [number, string[]][] = [
      [0.54, ["All games", "vs Zed", "All games · alternative"]],
      [0.56, ["vs Zed", "All games", "All games · alternative"]],
    ];
    for (const [matchupRate, labels] of cases) {
      const d = detail({
        runes: [page(1, 1000, 0.58), page(2, 500, 0.5)],
        spells,
        matchup: { games: 1000, winRate: 0.5, runes: [page(3, 1000, matchupRate)], spells },
      });
      expect(runeOptions(d, "Zed").map((o) => o.stats?.label)).toEqual(labels);
    }
  });

  it("lists a repeated page once, where it first stands, with that entry's stats", async () => {
    const { runeOptions } = await freshAdvice();
    const d = detail({
      runes: [page(1, 800, 0.55), page(2, 2, 0.9), page(3, 300, 0.5)],
      spells,
      matchup: { games: 50, winRate: 0.5, runes: [page(1, 40, 0.6)], spells: [] },
      otp: { games: 90, winRate: 0.6, players: 1, runes: [page(3, 60, 0.6)], spells },
    });
    const options = runeOptions(d, "Ahri");
    expect(options.map((o) => [o.perkIds[0], o.stats?.label, o.stats?.games])).toEqual([
      [1, "vs Ahri", 40],
      [3, "All games", 300],
    ]);
    expect(options[0].spellIds).toEqual([]);
    expect(options[1]).toMatchObject({ spellIds: [4, 14], position: "MIDDLE" });
  });

  it("without an opponent or matchup: two general pages and the one-trick page", async () => {
    const { runeOptions } = await freshAdvice();
    const d = detail({
      runes: [page(1, 100, 0.5), page(2, 90, 0.5), page(3, 80, 0.5)],
      otp: { games: 90, winRate: 0.6, players: 7, runes: [page(4, 60, 0.6)] },
      matchup: { games: 50, winRate: 0.5, runes: [page(5, 40, 0.6)] },
    });
    for (const opponent of [undefined, null, ""]) {
      const labels = runeOptions(d, opponent).map((o) => o.stats?.label);
      expect(labels).toEqual(["All games", "All games · alternative", "One-tricks · 7 mains"]);
    }
    const noMatchup = runeOptions({ ...d, matchup: null }, "Zed").map((o) => o.perkIds[0]);
    expect(noMatchup).toEqual([1, 2, 4]);
  });

  it("labels one one-trick player as a main and drops pages under the minimum", async () => {
    const { runeOptions } = await freshAdvice();
    const d = detail({
      runes: [page(1, 2, 0.5)],
      otp: { games: 9, winRate: 0.6, players: 1, runes: [page(4, 3, 0.6)] },
    });
    expect(runeOptions(d).map((o) => o.stats?.label)).toEqual(["One-tricks · 1 main"]);
    expect(runeOptions(detail())).toEqual([]);
  });

  // A row the page cannot import is left out; the rows beside it stay, in every section.
  const badRows: [string, unknown][] = [
    ["perkIds null", { ...page(9, 500, 0.6), perkIds: null }],
    ["no perkIds", { primaryStyleId: 8100, subStyleId: 8200, games: 500, winRate: 0.6 }],
    ["perkIds a text", { ...page(9, 500, 0.6), perkIds: "8112,8139" }],
    ["a row that is no record", null],
  ];
  it.each(badRows)("leaves out a rune row with %s and keeps the others", async (_name, bad) => {
    const { runeOptions } = await freshAdvice();
    const rows = (good: RunePageStats) => [bad, good] as RunePageStats[];
    const d = detail({
      runes: rows(page(1, 100, 0.5)),
      matchup: { games: 50, winRate: 0.5, runes: rows(page(2, 40, 0.6)) },
      otp: { games: 90, winRate: 0.6, players: 2, runes: rows(page(3, 60, 0.6)) },
    });
    expect(runeOptions(d, "Zed").map((o) => [o.perkIds[0], o.stats?.label])).toEqual([
      [2, "vs Zed"],
      [1, "All games"],
      [3, "One-tricks · 2 mains"],
    ]);
  });

  it("reads rune and spell lists of another form as none", async () => {
    const { runeOptions } = await freshAdvice();
    const d = detail({
      runes: [page(1, 100, 0.5)],
      spells: { spellIds: [4, 14] } as never,
      matchup: { games: 50, winRate: 0.5, runes: { 0: page(2, 40, 0.6) } as never },
    });
    expect(runeOptions(d, "Zed").map((o) => [o.perkIds[0], o.spellIds])).toEqual([[1, []]]);
  });
});

describe("rankAramBench", () => {
  const rows = [
    row(1, 100, 60, { position: "NONE" }),
    row(1, 100, 60, { position: "OTHER" }),
    row(2, 10, 8),
  ];

  it.each([
    ["no champion and an empty bench", 0, [], []],
    ["only the player's champion", 5, [], [[5, 0, 0, true]]],
    [
      "sums every row of a champion; an unknown champion scores an even 0.5",
      5,
      [2, 1, 0, -3],
      [
        [2, 10, 0.8, false],
        [1, 200, 0.6, false],
        [5, 0, 0, true],
      ],
    ],
    [
      "the player's champion stays ahead of an equally scored bench champion",
      9,
      [8, 9],
      [
        [9, 0, 0, true],
        [8, 0, 0, false],
      ],
    ],
  ])("%s", async (_name, champion, bench, expected) => {
    const { rankAramBench } = await freshAdvice();
    const result = rankAramBench(rows, champion, bench);
    expect(result.map((r) => [r.championId, r.games, r.winRate, r.current])).toEqual(expected);
  });
});

describe("fetching wrappers", () => {
  it("read the statistics service once per path and rank its rows", async () => {
    const advice = await freshAdvice();
    const { statsBaseUrl } = await import("../../src/shared/host/statsAddress");
    const base = statsBaseUrl();
    const all = [row(1, 100, 60, { position: "TOP" }), row(1, 200, 90, { position: "JUNGLE" })];
    const fake = fetchRoutes({
      [`${base}/api/champions`]: { status: 200, body: { champions: all } },
      [`${base}/api/champions?position=MIDDLE`]: {
        status: 200,
        body: { champions: [row(2, 50, 30)] },
      },
      [`${base}/api/champions?queue=450`]: { status: 200, body: { champions: [row(3, 10, 7)] } },
      [`${base}/api/champions/7?position=TOP`]: {
        status: 200,
        body: detail({ matchups: [{ opponentId: 4, games: 20, wins: 5, winRate: 0.25 }] }),
      },
    });
    vi.stubGlobal("fetch", vi.fn(fake.fetch));
    const got = <T>(answer: T | StatsUnreachable) => answer as T;
    expect([...got(await advice.mainPositions())]).toEqual([[1, "JUNGLE"]]);
    expect(got(await advice.banTargets("top", new Set())).map((b) => b.games)).toEqual([100]);
    expect(got(await advice.strongPicks("middle", new Set())).map((p) => p.championId)).toEqual([
      2,
    ]);
    expect(got(await advice.counterPicks(7, "top", new Set())).map((p) => p.note)).toEqual([
      "75% in lane",
    ]);
    expect(got(await advice.aramBench(3, [])).map((r) => r.games)).toEqual([10]);
    expect(fake.urls.filter((u) => u === `${base}/api/champions`)).toHaveLength(1);
  });

  it("give the failure, not empty lists, when the service fails", async () => {
    const advice = await freshAdvice();
    const { statsUnreachable } = await import("../../src/shared/stats/statsRequest");
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("down", { status: 500 })),
    );
    expect(await advice.strongPicks("top", new Set())).toBe(statsUnreachable);
    expect(await advice.counterPicks(7, "top", new Set())).toBe(statsUnreachable);
    expect(await advice.banTargets(undefined, new Set())).toBe(statsUnreachable);
    expect(await advice.aramBench(1, [2])).toBe(statsUnreachable);
    expect(await advice.mainPositions()).toBe(statsUnreachable);
  });

  it("give empty lists when the service has no figures", async () => {
    const advice = await freshAdvice();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("", { status: 404 })),
    );
    expect(await advice.strongPicks("top", new Set())).toEqual([]);
    expect(await advice.counterPicks(7, "top", new Set())).toEqual([]);
    expect(await advice.banTargets(undefined, new Set())).toEqual([]);
    expect(await advice.aramBench(1, [2])).toMatchObject([{ championId: 1 }, { championId: 2 }]);
    expect(await advice.mainPositions()).toEqual(new Map());
  });
});

describe("findByMainPosition", () => {
  it.each([
    ["first enemy of the position, in the given order", [3, 2, 1], "top", 2],
    ["no enemy of the position", [3], "TOP", undefined],
  ])("%s", async (_name, enemies, position, expected) => {
    const { findByMainPosition } = await freshAdvice();
    const positions = new Map([
      [1, "TOP"],
      [2, "TOP"],
      [3, "MIDDLE"],
    ]);
    expect(findByMainPosition(enemies, position, positions)).toBe(expected);
  });
});
