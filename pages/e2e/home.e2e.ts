// The main window's Home tab and a match review in Debian's chromium, over a scripted League
// client and statistics service, with screenshots of Home, the review and its gold chart.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Browser as Chromium, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import fixture from "../test/fixtures/match-review.json";
import { entryPlayedOut, keepToOrigin, launchChromium } from "./browser";
import { routeSignedIn } from "./clientRoutes";
import { startServer, type PageServer } from "./server";
import { serveServices, type StatsTable } from "./services";

const dist = resolve(__dirname, "../dist-e2e");
const results = resolve(__dirname, "../test-results");

let server: PageServer;
let chromium: Chromium;
let context: BrowserContext | null = null;

beforeAll(async () => {
  mkdirSync(results, { recursive: true });
  server = await startServer(dist);
  chromium = await launchChromium();
});

afterAll(async () => {
  await chromium?.close();
  await server?.close();
});

afterEach(async () => {
  await context?.close();
  context = null;
});

const riotId = "Faker%23KR1";
const reviewed = "EUW1_7001";

/** One game of the client's match history, as the League client gives it. */
function game(gameId: number, hoursAgo: number, championId: number, fields: object = {}) {
  const defaults = { win: true, kills: 6, deaths: 3, assists: 8, lane: "MIDDLE", queueId: 420 };
  const o = { ...defaults, minutes: 28, items: [3020, 1056, 3089], ...fields };
  return {
    gameId,
    queueId: o.queueId,
    gameCreation: Date.now() - hoursAgo * 3_600_000,
    gameDuration: o.minutes * 60,
    participants: [
      {
        championId,
        timeline: { lane: o.lane, role: "SOLO" },
        stats: {
          win: o.win,
          kills: o.kills,
          deaths: o.deaths,
          assists: o.assists,
          totalMinionsKilled: 190,
          neutralMinionsKilled: 12,
          visionScore: 22,
          goldEarned: 12000,
          totalDamageDealtToChampions: 21000,
          ...Object.fromEntries(o.items.map((item, slot) => [`item${slot}`, item])),
        },
      },
    ],
  };
}

const history = {
  platformId: "EUW1",
  games: {
    games: [
      game(7001, 1, 103),
      game(7002, 3, 103, { win: false, kills: 2, deaths: 7 }),
      game(7003, 5, 238, { kills: 11, deaths: 4, items: [3020, 1056, 3089, 3135, 3157, 3165] }),
      game(7004, 26, 103, { queueId: 0 }),
      game(7005, 28, 99, { minutes: 4, win: false }),
      game(7006, 50, 103, { win: false, deaths: 6 }),
      game(7007, 52, 103),
    ],
  },
};

/** One player of the scoreboard. */
function boardPlayer(name: string, championId: number, position: string, k: number, d: number) {
  const details = {
    physicalDamage: 4000,
    magicDamage: 14000,
    trueDamage: 900,
    multiKills: { double: 1, triple: 0, quadra: 0, penta: 0 },
    healing: 2100,
    healingOnTeammates: 0,
    goldSpent: 11800,
    wardsPlaced: 11,
    wardsKilled: 3,
    controlWards: 3,
    ccSeconds: 18,
    buildingDamage: 3200,
  };
  return {
    name,
    tag: "EUW",
    championId,
    level: 16,
    spells: [4, 14],
    keystone: 0,
    subStyle: 0,
    position,
    kills: k,
    deaths: d,
    assists: 7,
    damage: 12000 + k * 1500,
    damageTaken: 18000,
    gold: 11000 + k * 300,
    cs: 180,
    visionScore: 24,
    items: [3020, 1056, 3089, 0, 0, 0],
    killParticipation: 0.55,
    details,
  };
}

const team = (teamId: number, win: boolean, names: [string, number, string, number, number][]) => ({
  teamId,
  win,
  kills: names.reduce((n, p) => n + p[3], 0),
  gold: 61000,
  objectives: win
    ? { towers: 9, dragons: 3, barons: 1, grubs: 4, inhibitors: 1 }
    : { towers: 2, dragons: 1, barons: 0, grubs: 2, inhibitors: 0 },
  bans: [222, 412],
  players: names.map((p) => boardPlayer(...p)),
});

const board = {
  durationMin: 26.4,
  teams: [
    team(100, true, [
      ["Garen Main", 86, "TOP", 4, 5],
      ["Lee Sin Fan", 64, "JUNGLE", 6, 4],
      ["Faker", 103, "MIDDLE", 8, 3],
      ["Caitlyn Player", 51, "BOTTOM", 9, 2],
      ["Lulu Player", 117, "UTILITY", 1, 4],
    ]),
    team(200, false, [
      ["Malphite Rock", 54, "TOP", 3, 6],
      ["Warwick Wolf", 19, "JUNGLE", 2, 7],
      ["Zed Shadow", 238, "MIDDLE", 5, 7],
      ["Jinx Rockets", 222, "BOTTOM", 4, 6],
      ["Thresh Hook", 412, "UTILITY", 1, 2],
    ]),
  ],
};

const benchmarks = {
  cs: 7,
  vision: 0.8,
  takedowns: 0.5,
  deaths: 0.2,
  damage: 700,
  scope: "champion",
};

const stats: StatsTable = {
  [`/api/breakdown?matchId=${reviewed}&riotId=${riotId}`]: { body: fixture.breakdown },
  [`/api/breakdown?matchId=${reviewed}&riotId=${riotId}&review=1`]: {
    body: { ...fixture.breakdown, review: fixture.review },
  },
  [`/api/match/${reviewed}`]: { body: board },
  [`/api/insights?riotId=${riotId}`]: {
    body: {
      games: 18,
      deaths: [
        { x: 7200, y: 7400, minute: 8.2, area: "mid" },
        { x: 6800, y: 8100, minute: 12.5, area: "mid" },
        { x: 4200, y: 9800, minute: 19, area: "jungle" },
        { x: 12400, y: 2600, minute: 31, area: "bot" },
      ],
      deathPattern: { share: 0.5, area: "mid", phase: "early" },
      recalls: {
        first: { minute: 6.4, gold: 1320 },
        avgGold: 1410,
        opponentFirst: { minute: 5.6, gold: 1180 },
        laterThanOpponent: 0.66,
      },
      matchups: [],
    },
  },
  "/api/benchmarks/103?queue=420&position=MIDDLE": { body: benchmarks },
  "/api/benchmarks/238?queue=420&position=MIDDLE": { body: benchmarks },
};

/** The main window with the client signed in; Home reads it when the phase first answers. */
async function openHome(): Promise<{ page: Page; problems: string[] }> {
  context = await chromium.newContext({ viewport: { width: 1280, height: 1900 } });
  await keepToOrigin(context, server.origin);
  await serveServices(context, () => stats);
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
  await page.goto(`${server.origin}/index.html`, { waitUntil: "load" });
  await page.locator(".app-content .card").first().waitFor();
  const rank = (queueType: string, tier: string, division: string, lp: number) => ({
    queueType,
    tier,
    division,
    leaguePoints: lp,
    wins: lp ? 88 : 0,
    losses: lp ? 71 : 0,
  });
  const ranks = {
    queues: [rank("RANKED_SOLO_5x5", "DIAMOND", "II", 62), rank("RANKED_FLEX_SR", "NONE", "NA", 0)],
  };
  await routeSignedIn(page, {
    summoner: {
      gameName: "Faker",
      tagLine: "KR1",
      puuid: "p-1",
      summonerLevel: 512,
      profileIconId: 29,
    },
    ranks,
    history,
  });
  return { page, problems };
}

describe("the Home tab", () => {
  it("shows the player and opens a match's review, whose back returns", async () => {
    const { page, problems } = await openHome();
    await page.locator(".matches .match").first().waitFor({ timeout: 15_000 });
    expect(await page.locator(".profile-name").textContent()).toBe("Faker#KR1");
    expect(await page.locator(".matches .match").count()).toBe(7);
    expect(await page.locator(".matches .match.reviewable").count()).toBe(5);
    await page.locator(".insight-deaths").waitFor();
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "main-home.png"), fullPage: true });
    // In the program's window, 1080 wide, a row's "· Review →" may go to a line of its own but
    // never breaks after its dot.
    await page.setViewportSize({ width: 1080, height: 1900 });
    const reviewLines = await page
      .locator(".match-review")
      .evaluateAll((links) => links.map((link) => link.getClientRects().length));
    expect(reviewLines).toEqual(reviewLines.map(() => 1));
    await page.setViewportSize({ width: 1280, height: 1900 });

    await page.locator(".matches .match.reviewable").first().click();
    await page.locator(".bd-hero").waitFor({ timeout: 15_000 });
    await page.locator(".review-headline").waitFor({ timeout: 15_000 });
    await page.locator(".bd-hero ~ .card .team-head").first().waitFor({ timeout: 15_000 });
    expect(await page.locator(".turning-line").textContent()).toBe(
      "Turning point · 11:00–13:00 Team gold +900 → +2,900 · Took Dragon, won a fight 3–1",
    );
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "main-review.png"), fullPage: true });

    const chart = page.locator(".gold-chart svg");
    await chart.scrollIntoViewIfNeeded();
    const box = (await chart.boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.52, box.y + box.height / 2);
    await page.locator(".chart-tooltip").waitFor();
    await page.locator(".bd-gold").screenshot({ path: resolve(results, "gold-chart.png") });

    await page.getByRole("button", { name: "Back to matches" }).click();
    await page.locator(".matches .match").first().waitFor();
    expect(problems).toEqual([]);
  });
});
