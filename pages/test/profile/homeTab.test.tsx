import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HomeTab, historyUnreadText } from "../../src/profile/homeTab";
import { timeAgo } from "../../src/profile/homeTabModel";
import {
  type CurrentSummoner,
  type GameRecord,
  type RankedQueue,
  getCurrentRanks,
  getCurrentSummoner,
  getMyHistory,
} from "../../src/shared/stats/matchHistory";
import { lpHistoryKey } from "../../src/shared/stats/lpTracking";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import fixture from "../fixtures/match-review.json";
import { customGame, gameRecord, remakeGame, times } from "../support/gameRecords";
import { type Mounted, mount, serveStats, settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/stats/matchHistory", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/matchHistory")>()),
  getCurrentSummoner: vi.fn(),
  getCurrentRanks: vi.fn(),
  getMyHistory: vi.fn(),
}));

const me: CurrentSummoner = {
  gameName: "Faker",
  tagLine: "KR1",
  puuid: "p-1",
  summonerId: 1,
  summonerLevel: 512,
  profileIconId: 29,
} as CurrentSummoner;

const solo = {
  queueType: "RANKED_SOLO_5x5",
  tier: "GOLD",
  division: "II",
  leaguePoints: 45,
  wins: 10,
  losses: 8,
} as RankedQueue;

const now = Date.UTC(2026, 3, 1, 12);
let page: Mounted | undefined;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(now);
  localStorage.clear();
  vi.mocked(getCurrentSummoner).mockResolvedValue(me);
  vi.mocked(getCurrentRanks).mockResolvedValue([solo]);
  vi.mocked(getMyHistory).mockResolvedValue([]);
  serveStats(statsBaseUrl(), {});
});

afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.mocked(getCurrentSummoner).mockReset();
});

async function open(refreshKey = "None") {
  page = mount(<HomeTab data={tabData()} refreshKey={refreshKey} />);
  await settle();
  return page.root;
}

/** The text of the Home tab's Champions card, its heading first. */
const championsCard = (root: HTMLElement) =>
  [...root.querySelectorAll(".home-columns .card")].find(
    (card) => card.querySelector("h2")?.textContent === "Champions",
  )?.textContent ?? null;

const text = (root: HTMLElement, selector: string) =>
  root.querySelector(selector)?.textContent ?? null;
const texts = (root: HTMLElement, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent);

describe("timeAgo", () => {
  it.each([
    [59, "59m ago"],
    [90, "2h ago"],
    [47 * 60, "47h ago"],
    [48 * 60, "2d ago"],
    [1, "1m ago"],
    [0.49, "just now"],
    [0.5, "1m ago"],
    [0, "just now"],
    [-30, "just now"],
  ])("%d minutes ago reads %s", (minutes, text) => {
    expect(timeAgo(now - minutes * 60_000, now)).toBe(text);
  });
});

describe("HomeTab", () => {
  it('says it is reading until the client\'s first answer, which is not "no client"', async () => {
    vi.mocked(getCurrentSummoner).mockReturnValue(new Promise(() => {}));
    const root = await open();
    expect(root.textContent).toBe("Loading your profile from the League client…");
  });

  it("shows only the client card without a summoner", async () => {
    vi.mocked(getCurrentSummoner).mockRejectedValue("League client not running");
    const root = await open();
    expect(root.textContent).toBe(
      "Open the League client to see your match history, stats and tips.",
    );
    expect(getMyHistory).not.toHaveBeenCalled();
  });

  it("shows the player, the summary and the recent matches", async () => {
    const games = [
      gameRecord({ gameId: 11, championId: 103, win: true, kills: 7, deaths: 2, assists: 9 }),
      gameRecord({ gameId: 12, championId: 238, createdAt: now - 3 * 3_600_000 }),
      gameRecord({ gameId: 13, championId: 103, win: true }),
      remakeGame({ gameId: 14, win: true }),
      customGame({ gameId: 15, championId: 99 }),
      gameRecord({ gameId: 16, matchId: null }),
    ];
    games[0].createdAt = now - 55 * 60_000; // 30 minutes long, over 25 minutes ago
    vi.mocked(getMyHistory).mockResolvedValue(games);
    const root = await open();

    expect(text(root, ".profile-name")).toBe("Faker#KR1");
    expect(text(root, ".profile .small.muted")).toBe("Level 512");
    expect(text(root, ".stat-row .stat-label")).toBe("Last 4 games");
    expect(text(root, ".stat-row .stat-sub")).toBe("2W 2L");
    expect(texts(root, ".tips li")).toEqual([]);
    expect(text(root, ".work-on p.muted")).toBe("Play a few more games and tips will appear here.");

    const rows = [...root.querySelectorAll<HTMLElement>(".matches > li")];
    expect(rows.map((r) => r.className)).toEqual([
      "match win reviewable",
      "match loss reviewable",
      "match win reviewable",
      "match remake",
      "match loss",
      "match loss",
    ]);
    expect(rows[0].getAttribute("tabindex")).toBe("0");
    expect(rows[0].title).toBe("Open the breakdown and review");
    expect(rows[3].hasAttribute("tabindex")).toBe(false);
    expect(text(rows[0], ".match-main > div")).toBe("Win Ranked Solo · 30m · 25m ago");
    expect(text(rows[0], ".match-main > div.small")).toBe(
      "7/2/9 (8.0 KDA) · 210 CS (7.0/min) · Review →",
    );
    expect(text(rows[3], ".match-result")).toBe("Remake");
    expect(text(rows[4], ".match-main .muted")).toMatch(/^Custom · /);
    expect(rows[4].querySelector("img")?.getAttribute("alt")).toBe("Lux");
    expect(texts(root, ".champ-records li")).toEqual(["Ahri2W 0L · 3.7 KDA", "Zed0W 1L · 2.0 KDA"]);
  });

  it("has no summary tiles when no game counts", async () => {
    vi.mocked(getMyHistory).mockResolvedValue([remakeGame(), customGame()]);
    const root = await open();
    expect(root.querySelector(".stat-row")).toBeNull();
    expect(root.querySelectorAll(".matches > li")).toHaveLength(2);
  });

  it("shows a game of a mode without a fair benchmark with no score and says why", async () => {
    const bench = { cs: 7, vision: 0.8, damage: 600, takedowns: 1 / 3, deaths: 1 / 6 };
    const served = serveStats(statsBaseUrl(), {
      "/api/benchmarks/7?queue=420&position=MIDDLE": { status: 200, body: bench },
    });
    const arena = gameRecord({ gameId: 21, queueId: 1700, kills: 11, deaths: 5, assists: 6 });
    // A champion of its own: the averages of a page's earlier games stay in its cache.
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 20, championId: 7 }), arena]);
    const root = await open();
    const rows = [...root.querySelectorAll<HTMLElement>(".matches > li")];
    expect(rows.map((r) => text(r, ".score-pill"))).toEqual(["50", null]);
    expect(rows.map((r) => text(r, ".match-unscored"))).toEqual([
      null,
      "No fair comparison for this mode",
    ]);
    expect(text(rows[1], ".match-main > div.small")).toMatch(/^11\/5\/6 /);
    // The Arena game's benchmarks are never asked for.
    expect(served.paths().filter((p) => p.startsWith("/api/benchmarks"))).toEqual([
      "/api/benchmarks/7?queue=420&position=MIDDLE",
    ]);
  });

  it.each([
    // Matchmade modes outside the statistics: listed under their own name, never "Custom".
    // Kills of computer enemies make no ratio; where nothing gives a creep score none is shown.
    ["Swarm", 1840, "Swarm", "1460/1/0"],
    ["Nexus Blitz", 1300, "Nexus Blitz", "1460/1/0 (1460.0 KDA) · 0 CS (0.0/min)"],
    ["a mode the table does not know", 2400, "Other mode", "1460/1/0 (1460.0 KDA)"],
  ])("lists a game of %s under its mode, unscored", async (_mode, queueId, label, line) => {
    const game = gameRecord({ queueId, kills: 1460, deaths: 1, assists: 0, cs: 0, counted: false });
    vi.mocked(getMyHistory).mockResolvedValue([game]);
    const root = await open();
    const row = root.querySelector<HTMLElement>(".matches > li")!;
    expect(text(row, ".match-main .muted")).toMatch(new RegExp(`^${label} · `));
    expect(text(row, ".match-unscored")).toBe("No fair comparison for this mode");
    expect(row.querySelector(".score-pill")).toBeNull();
    expect(text(row, ".match-main > div.small")?.trim()).toBe(line);
    // No game counts: the Champions card says so rather than stand empty.
    expect(texts(root, ".champ-records li")).toEqual([]);
    expect(championsCard(root)).toBe(
      "ChampionsNone of your recent games counts toward champion records.",
    );
  });

  it("shows an Arena game's Review link without a creep score before it", async () => {
    // Arena has no minions: its history row has no CS, but it counts and opens its review.
    const game = gameRecord({ queueId: 1700, cs: 0, kills: 3, deaths: 1, assists: 2 });
    vi.mocked(getMyHistory).mockResolvedValue([game]);
    const root = await open();
    const row = root.querySelector<HTMLElement>(".matches > li")!;
    expect(row.className).toBe("match loss reviewable");
    expect(text(row, ".match-main > div.small")).toBe("3/1/2 (5.0 KDA) · Review →");
  });

  it.each<[string, () => GameRecord[], string]>([
    ["no game", () => [], "No recent games found."],
    ["only a remake and a custom game", () => [remakeGame(), customGame()], "None of your"],
    ["a champion the game data lack", () => [gameRecord({ championId: 950 })], "Your recent"],
  ])("says why the Champions card lists none with %s", async (_case, games, start) => {
    vi.mocked(getMyHistory).mockResolvedValue(games());
    const root = await open();
    expect(texts(root, ".champ-records li")).toEqual([]);
    expect(championsCard(root)).toMatch(new RegExp(`^Champions${start}`));
  });

  it("says the Champions card is loading while the history is read", async () => {
    vi.mocked(getMyHistory).mockReturnValue(new Promise(() => {}));
    const root = await open();
    expect(championsCard(root)).toBe("ChampionsLoading match history…");
  });

  it("tells when the history and the ranks cannot be read, not that there are no games", async () => {
    vi.mocked(getMyHistory).mockRejectedValue("Couldn't read");
    vi.mocked(getCurrentRanks).mockRejectedValue("Couldn't read");
    const root = await open();
    expect(text(root, ".home-columns .card p.muted")).toBe(historyUnreadText);
    expect(championsCard(root)).toBe(`Champions${historyUnreadText}`);
    expect(text(root, ".work-on p.muted")).toBe(historyUnreadText);
    expect(root.querySelectorAll(".rank")).toHaveLength(0);
    expect(localStorage.getItem(lpHistoryKey)).toBeNull();
  });

  it("keeps the games and ranks it read when a later read fails", async () => {
    vi.mocked(getMyHistory).mockResolvedValue(times(3));
    const root = await open("InProgress");
    const ranks = root.querySelectorAll(".rank").length;
    expect(ranks).toBeGreaterThan(0);
    expect(root.querySelectorAll(".matches > li")).toHaveLength(3);
    vi.mocked(getMyHistory).mockRejectedValue(new Error("socket hang up"));
    vi.mocked(getCurrentRanks).mockRejectedValue(new Error("socket hang up"));
    act(() => render(<HomeTab data={tabData()} refreshKey="EndOfGame" />, root));
    await settle();
    expect(getMyHistory).toHaveBeenCalledTimes(2);
    expect(root.querySelectorAll(".matches > li")).toHaveLength(3);
    expect(root.querySelectorAll(".rank")).toHaveLength(ranks);
    expect(root.textContent).not.toContain(historyUnreadText);
  });

  it("keeps the solo rank in the LP history", async () => {
    await open();
    expect(JSON.parse(localStorage.getItem(lpHistoryKey)!)).toEqual([
      { at: now, tier: "GOLD", division: "II", lp: 45 },
    ]);
  });

  it("shows the page when web storage cannot be used", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    vi.mocked(getMyHistory).mockResolvedValue(times(6));
    const root = await open();
    expect(root.querySelectorAll(".matches > li")).toHaveLength(6);
  });

  it("reads everything again at once when the refresh key changes", async () => {
    const root = await open("InProgress");
    expect(getCurrentSummoner).toHaveBeenCalledTimes(1);
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 21, win: true })]);
    act(() => render(<HomeTab data={tabData()} refreshKey="EndOfGame" />, root));
    await settle();
    expect(getCurrentSummoner).toHaveBeenCalledTimes(2);
    expect(root.querySelectorAll(".matches > li")).toHaveLength(1);
  });

  it("opens a match's review and comes back to the list", async () => {
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 31, matchId: "EUW1_31" })]);
    serveStats(statsBaseUrl(), {
      "/api/breakdown?matchId=EUW1_31&riotId=Faker%23KR1": {
        status: 200,
        body: { ...fixture.breakdown, review: fixture.review },
      },
    });
    const root = await open();
    act(() => root.querySelector<HTMLElement>(".match.reviewable")!.click());
    await settle();
    expect(text(root, "h1.bd-title")).toBe("Ahri");
    expect(root.querySelector(".matches")).toBeNull();
    act(() => root.querySelector<HTMLElement>('button[aria-label="Back to matches"]')!.click());
    await settle();
    expect(root.querySelectorAll(".matches > li")).toHaveLength(1);
  });

  it.each([["Enter"], [" "]])("opens a focused match with the key %j", async (key) => {
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 41 })]);
    const root = await open();
    const row = root.querySelector<HTMLElement>(".match.reviewable")!;
    act(() => {
      row.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
    });
    await settle();
    expect(root.querySelector(".bd-waiting, .bd-hero")).not.toBeNull();
  });

  it("gives way to the client card while the client is closed, keeping the match", async () => {
    vi.mocked(getMyHistory).mockResolvedValue([gameRecord({ gameId: 51 })]);
    const root = await open("None");
    act(() => root.querySelector<HTMLElement>(".match.reviewable")!.click());
    await settle();
    vi.mocked(getCurrentSummoner).mockRejectedValue("League client not running");
    act(() => render(<HomeTab data={tabData()} refreshKey="none" />, root));
    await settle();
    expect(root.textContent).toMatch(/^Open the League client/);
    vi.mocked(getCurrentSummoner).mockResolvedValue(me);
    act(() => render(<HomeTab data={tabData()} refreshKey="None" />, root));
    await settle();
    expect(root.querySelector(".bd-waiting, .bd-hero")).not.toBeNull();
  });
});
