// What the profile pages make of odd data from the League client, the statistics service and
// storage: one case for each fault once seen on screen.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildTips } from "../../src/profile/coachingTips";
import { goldChartModel, summarizeKeyEvents } from "../../src/profile/goldChartModel";
import { summarizeGames } from "../../src/profile/historyStats";
import { HomeTab, MatchRow } from "../../src/profile/homeTab";
import { PoolInsight } from "../../src/profile/insights";
import { ReviewStatTile } from "../../src/profile/reviewCards";
import { readBreakdown, reviewTiles } from "../../src/profile/matchReviewModel";
import { TeamScoreboard } from "../../src/profile/scoreboards";
import {
  type CurrentSummoner,
  type MatchHistoryReply,
  getCurrentRanks,
  getCurrentSummoner,
  getMyHistory,
  toGameRecords,
} from "../../src/shared/stats/matchHistory";
import { areaScore } from "../../src/shared/stats/performanceScoring";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import type { BoardTeam, KeyEvent, MatchBoard } from "../../src/shared/stats/matchTypes";
import fixture from "../fixtures/match-review.json";
import { gameRecord, times } from "../support/gameRecords";
import { type Mounted, mount, serveStats, settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/stats/matchHistory", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/matchHistory")>()),
  getCurrentSummoner: vi.fn(),
  getCurrentRanks: vi.fn(),
  getMyHistory: vi.fn(),
}));

/** Words that must never reach the screen, in text or attributes. */
const garbage = /NaN|undefined|Infinity|\[object Object\]|\de[+-]\d/;

let page: Mounted | undefined;
beforeEach(() => {
  localStorage.clear();
  serveStats(statsBaseUrl(), {});
});
afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** A match-history game as the League client sends it. */
function clientGame(gameId: number, stats: Record<string, unknown> | null = {}) {
  return {
    gameId,
    queueId: 420,
    gameCreation: 1_700_000_000_000 + gameId,
    gameDuration: 1800,
    participants: [
      {
        championId: 103,
        timeline: { lane: "MIDDLE", role: "SOLO" },
        stats: stats && {
          win: true,
          kills: 5,
          deaths: 2,
          assists: 7,
          totalMinionsKilled: 200,
          neutralMinionsKilled: 10,
          visionScore: 20,
          goldEarned: 12000,
          totalDamageDealtToChampions: 20000,
          ...stats,
        },
      },
    ],
  };
}

describe("one bad game of the history", () => {
  it.each<[string, unknown]>([
    ["a participant without stats", clientGame(2, null)],
    ["stats that are a number", { ...clientGame(2), participants: [{ stats: 5 }] }],
    ["a participant that is null", { ...clientGame(2), participants: [null] }],
    ["a game without its id", { ...clientGame(2), gameId: "two" }],
    ["a game that is text", "game"],
  ])("leaves %s out and keeps the others", (_name, bad) => {
    const reply = {
      platformId: "EUW1",
      games: { games: [clientGame(1), bad, clientGame(3)] },
    } as MatchHistoryReply;
    expect(toGameRecords(reply).map((g) => g.gameId)).toEqual([1, 3]);
  });

  it("takes stats of the wrong type as none", () => {
    const [game] = toGameRecords({
      games: { games: [clientGame(1, { kills: "5", deaths: -1e308, assists: null })] },
    } as MatchHistoryReply);
    expect([game.kills, game.deaths, game.assists]).toEqual([0, 0, 0]);
  });
});

describe("a game without gameDuration", () => {
  const [untimed] = toGameRecords({
    games: { games: [{ ...clientGame(1), gameDuration: undefined }] },
  } as unknown as MatchHistoryReply);

  it("stays a counted game of unknown length", () => {
    expect(untimed).toMatchObject({ durationMin: null, counted: true, remake: false });
  });

  it("is left out of the per-minute averages, not counted as one minute", () => {
    const timed = gameRecord({ durationMin: 30, cs: 210, visionScore: 30, damage: 30000 });
    const summary = summarizeGames([untimed, timed]);
    expect(summary.games).toBe(2);
    expect(summary.csPerMin).toBe(7);
    expect(summary.visionPerMin).toBe(1);
    expect(summary.damagePerMin).toBe(1000);
  });

  it("reads – for its length and its CS a minute", () => {
    page = mount(
      <ul>
        <MatchRow game={untimed} data={tabData()} />
      </ul>,
    );
    const text = page.root.textContent!;
    expect(text).toContain("Ranked Solo · – ·");
    expect(text).toContain("(–/min)");
    expect(page.root.innerHTML).not.toMatch(garbage);
  });
});

describe("the Home tab with an odd summoner", () => {
  const summoner = { puuid: "p-1", summonerLevel: 30 } as CurrentSummoner;

  beforeEach(() => {
    vi.mocked(getCurrentRanks).mockResolvedValue([]);
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ championId: 103 })]);
  });

  it("asks nothing for a summoner without gameName and tagLine, and offers no review", async () => {
    vi.mocked(getCurrentSummoner).mockResolvedValue(summoner);
    const stats = serveStats(statsBaseUrl(), {});
    page = mount(<HomeTab data={tabData()} refreshKey="None" />);
    await settle();
    expect(stats.paths().filter((p) => !p.startsWith("/api/benchmarks"))).toEqual([]);
    expect(page.root.querySelector(".match.reviewable")).toBeNull();
    expect(page.root.querySelector(".profile-icon")).toBeNull();
    expect(page.root.innerHTML).not.toMatch(garbage);
  });

  it("keeps every other card when one history game cannot be shown", async () => {
    vi.mocked(getCurrentSummoner).mockResolvedValue({
      ...summoner,
      gameName: "Faker",
      tagLine: "KR1",
      profileIconId: 29,
    } as CurrentSummoner);
    // Items that are no list make the row throw while it renders.
    const poisoned = gameRecord({ gameId: 9, championId: 238, items: 5 as unknown as number[] });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 8 }), poisoned]);
    page = mount(<HomeTab data={tabData()} refreshKey="None" />);
    await settle();
    const rows = [...page.root.querySelectorAll(".matches > li")];
    expect(rows.map((r) => r.className)).toEqual(["match loss reviewable", "boundary-error muted"]);
    expect(rows[1].textContent).toBe("Couldn't show this match.");
    expect(page.root.querySelector(".profile-name")?.textContent).toBe("Faker#KR1");
    expect(page.root.querySelector(".profile-icon")?.getAttribute("src")).toMatch(/\/29\.png$/);
  });
});

describe("the Pool view", () => {
  it("reads – for a matchup or a pick without its figure", async () => {
    serveStats(statsBaseUrl(), {
      "/api/pool/103?position=MIDDLE": {
        status: 200,
        body: { weakTo: [{ opponentId: 238 }], picks: [{ championId: 99, score: "high" }] },
      },
    });
    page = mount(<PoolInsight main={103} role="MIDDLE" data={tabData()} />);
    await settle();
    expect(page.root.querySelector(".pool-weak-one")?.getAttribute("title")).toBe("– win rate");
    expect(page.root.querySelector(".cs-num b")?.textContent).toBe("–");
    expect(page.root.innerHTML).not.toMatch(garbage);
  });
});

describe("a fight's key event", () => {
  const fight = (kills: unknown): KeyEvent =>
    ({ minute: 20, kind: "fight", ally: true, kills }) as KeyEvent;

  it.each<[string, unknown, string]>([
    ["both numbers", { ally: 3, enemy: 1 }, "Won a fight 3–1"],
    ["no numbers", {}, "Took a fight"],
    ["one number", { ally: 3 }, "Took a fight"],
    ["numbers as text", { ally: "3", enemy: "1" }, "Took a fight"],
    ["an absurd number", { ally: 1e308, enemy: 1 }, "Took a fight"],
  ])("with %s reads %s", (_name, kills, want) => {
    expect(summarizeKeyEvents([fight(kills)])).toBe(want);
  });
});

describe("the review's figures", () => {
  const facts = (stats: Record<string, unknown>) =>
    readBreakdown({
      ...fixture.breakdown,
      facts: { ...fixture.breakdown.facts, stats: { ...fixture.breakdown.facts.stats, ...stats } },
    })!.facts;

  it("keeps a kill participation above 1 honest and fills the meter only to its end", () => {
    const [tile] = reviewTiles(facts({ killParticipation: 1.5 }));
    expect(tile.value).toBe("150%");
    page = mount(<ReviewStatTile {...tile} />);
    expect((page.root.querySelector(".dt-meter span") as HTMLElement).style.width).toBe("100%");
  });

  it("draws a gold curve of 125,000 points from the first thousand, without a RangeError", () => {
    const goldCurve = Array.from({ length: 125_000 }, (_, i) => ({
      minute: i / 60,
      team: i,
      lane: null,
    }));
    const read = readBreakdown({
      ...fixture.breakdown,
      facts: { ...fixture.breakdown.facts, goldCurve },
    })!.facts;
    expect(read.goldCurve.length).toBe(1000);
    expect(goldChartModel(read).line("team")).not.toMatch(garbage);
  });

  it("reads figures beyond belief as missing", () => {
    const tiles = reviewTiles(facts({ cs: 1e308, csPerMin: -Infinity, damage: 1e300 }));
    const texts = tiles.map((t) => `${t.value} ${t.sub ?? ""}`).join(" ");
    expect(texts).not.toMatch(garbage);
  });
});

describe("a scoreboard with figures beyond belief", () => {
  const team = {
    teamId: 100,
    win: true,
    kills: -1e308,
    gold: Infinity,
    players: [
      { name: "A", tag: "1", championId: 103, kills: 1e308, deaths: 0, assists: 1e308 },
      { name: "B", tag: "2", championId: 238, kills: 2, deaths: -Infinity, assists: 1 },
    ],
  } as unknown as BoardTeam;
  const board = { durationMin: 30, teams: [team] } as unknown as MatchBoard;

  it("reads – for the kills, the gold and the KDA", () => {
    page = mount(
      <TeamScoreboard team={team} board={board} me="" data={tabData()} onView={() => {}} />,
    );
    expect(page.root.querySelector(".team-head .small")?.textContent).toBe(
      "Blue side · – kills · – gold",
    );
    const kda = [...page.root.querySelectorAll(".player-row td:nth-child(2)")];
    expect(kda.map((cell) => cell.textContent)).toEqual(["–/0/–– KDA", "2/–/1– KDA"]);
    expect(page.root.innerHTML).not.toMatch(garbage);
  });

  it("draws at most eight teams of ten of a board of fifty thousand", async () => {
    const { Scoreboards } = await import("../../src/profile/scoreboards");
    const players = Array.from({ length: 50 }, (_, i) => ({ name: `P${i}`, tag: "1" }));
    const teams = Array.from({ length: 50_000 }, (_, i) => ({ teamId: i, players }));
    page = mount(
      <Scoreboards board={{ durationMin: 30, teams } as never} me="" data={tabData()} />,
    );
    expect(page.root.querySelectorAll(".team")).toHaveLength(8);
    expect(page.root.querySelectorAll(".player-row")).toHaveLength(80);
  });
});

describe("halves round up", () => {
  it("in the farming tip's minions: (7.5 - 6.4) x 25 is 27.5, not 27.4999…", () => {
    const games = times(5, { position: "MIDDLE", cs: 64, durationMin: 10 });
    const farming = buildTips(games, () => "Ahri").find((t) => t.title.startsWith("Farm more"));
    expect(farming?.detail).toContain("about 28 more minions by 25 minutes, roughly 588 gold");
  });

  it.each([
    [1.13, 57],
    [0.57, 29],
    [0.29, 15],
    [1.01, 51],
  ])("in an area score: a ratio of %d scores %d", (ratio, score) => {
    expect(areaScore(ratio)).toBe(score);
  });
});
