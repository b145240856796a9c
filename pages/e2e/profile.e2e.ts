// The player profile sheet in Debian's chromium: found through the player search over a scripted
// League client and statistics service, with a screenshot.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { entryPlayedOut, keepToOrigin, launchBrowser, type Browser } from "./browser";
import { goldSoloRank, routeLookedUp } from "./clientRoutes";
import { startServer, type PageServer } from "./server";
import { serveServices, type StatsTable } from "./services";

const dist = resolve(__dirname, "../dist-e2e");
const results = resolve(__dirname, "../test-results");

let server: PageServer;
let browser: Browser;

const benchmarks = {
  cs: 7.4,
  vision: 0.6,
  takedowns: 0.5,
  deaths: 0.2,
  damage: 820,
  scope: "champion",
};
const stats: StatsTable = {
  "/api/mastery?riotId=Fox%20Fire%23EUW": {
    body: [
      { championId: 103, level: 7, points: 1_234_567 },
      { championId: 238, level: 6, points: 245_678 },
      { championId: 99, level: 5, points: 45_678 },
      { championId: 4242, level: 5, points: 30_000 },
      { championId: 64, level: 4, points: 12_000 },
    ],
  },
  "/api/benchmarks/103?queue=420&position=MIDDLE": { body: benchmarks },
  "/api/benchmarks/238?queue=420&position=MIDDLE": { body: benchmarks },
  "/api/benchmarks/99?queue=420&position=MIDDLE": { body: { ...benchmarks, scope: "position" } },
};

/** Twelve games, newest first: Ahri most, then Zed and Lux, one remake. */
function history() {
  const champions = [103, 238, 103, 99, 103, 238, 103, 99, 103, 238, 103, 103];
  const games = champions.map((championId, i) => ({
    gameId: 9000 - i,
    platformId: "EUW1",
    queueId: 420,
    gameCreation: Date.UTC(2026, 11, 15) - i * 3_600_000,
    gameDuration: i === 4 ? 200 : 1800 + i * 30,
    participants: [
      {
        championId,
        timeline: { lane: "MIDDLE", role: "SOLO" },
        stats: {
          win: [0, 2, 3, 5, 6, 9].includes(i),
          kills: 4 + (i % 5),
          deaths: 2 + (i % 4),
          assists: 6 + (i % 3),
          totalMinionsKilled: 190 + i * 3,
          neutralMinionsKilled: 8,
          visionScore: 18 + i,
          goldEarned: 11000 + i * 100,
          totalDamageDealtToChampions: 21000 + i * 700,
          item0: 3157,
          item1: 3020,
        },
      },
    ],
  }));
  return { platformId: "EUW1", games: { games } };
}

beforeAll(async () => {
  mkdirSync(results, { recursive: true });
  server = await startServer(dist);
  browser = await launchBrowser();
  await keepToOrigin(browser.context, server.origin);
  await serveServices(browser.context, () => stats);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("the player profile", () => {
  it("opens from the player search, shows the player and closes on Escape", async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 860 });
    const problems: string[] = [];
    page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(`${server.origin}/index.html`, { waitUntil: "load" });
    await page.waitForSelector(".titlebar-status");
    await routeLookedUp(page, {
      gameName: "Fox Fire",
      tagLine: "EUW",
      puuid: "puuid-fox",
      summoner: { profileIconId: 4567, summonerLevel: 231 },
      ranks: {
        queues: [
          {
            ...goldSoloRank,
            highestTier: "PLATINUM",
            highestDivision: "IV",
            previousSeasonHighestTier: "NONE",
            previousSeasonEndTier: "SILVER",
            previousSeasonEndDivision: "I",
          },
          {
            queueType: "RANKED_FLEX_SR",
            tier: "NONE",
            division: "NA",
            leaguePoints: 0,
            wins: 0,
            losses: 0,
          },
        ],
      },
      history: history(),
    });
    await page.fill(".side-search input", "Fox Fire#EUW");
    await page.press(".side-search input", "Enter");
    await page.waitForSelector(".sheet .stat-row", { timeout: 30_000 });
    await page.waitForSelector(".sheet .perf", { timeout: 30_000 });
    expect(await page.getAttribute("[role=dialog]", "aria-label")).toBe("Fox Fire#EUW");
    expect(await page.textContent(".sheet .stat-label")).toBe("Last 11 games");
    expect(await page.locator(".sheet .form-dot").count()).toBe(10);
    expect(await page.locator(".sheet .mastery-row > li").count()).toBe(4);
    // The sheet covers the whole window, sidebar included.
    const backdrop = await page.locator(".sheet-backdrop").boundingBox();
    expect(backdrop).toMatchObject({ x: 0, y: 0, width: 1280, height: 860 });
    // Let the sheet's rise and the bars' growth end.
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "player-profile.png") });
    await page.locator(".sheet").evaluate((sheet) => sheet.scrollTo(0, sheet.scrollHeight));
    await page.waitForFunction(() => {
      const sheet = document.querySelector(".sheet")!;
      return sheet.scrollTop + sheet.clientHeight >= sheet.scrollHeight - 1;
    });
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "player-profile-bottom.png") });
    await page.focus(".side-search input");
    await page.keyboard.press("Escape");
    await page.waitForSelector(".sheet", { state: "detached", timeout: 30_000 });
    expect(problems).toEqual([]);
    await page.close();
  }, 180_000);
});
