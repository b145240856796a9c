// The main window's tabs in Debian's chromium, over scripted statistics answers and League
// client, with a screenshot of each: the Tier list, Patch notes and Help, and the Game tab in a
// game and in a Swiftplay lobby.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Browser as Chromium, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { entryPlayedOut, keepToOrigin, launchChromium } from "./browser";
import { startServer, type PageServer } from "./server";
import { serveServices, type StatsTable } from "./services";
import midGameJson from "../test/fixtures/live-rift-midgame.json";
import detailJson from "../test/fixtures/stats-ahri-detail.json";
import slotJson from "../test/fixtures/stats-ahri-slot.json";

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

const champion = (championId: number, position: string, games: number, wins: number) => ({
  championId,
  position,
  games,
  wins,
  winRate: wins / games,
  pickRate: 0.08,
  banRate: 0.03,
});

const stats: StatsTable = {
  "/api/health": { body: { queues: [{ queue: 450, patch: "15.24", matches: 900 }] } },
  "/api/champions": {
    body: {
      patches: [],
      patch: "15.24",
      champions: [
        champion(103, "MIDDLE", 4210, 2230),
        champion(86, "TOP", 3120, 1600),
        champion(238, "MIDDLE", 2050, 1010),
        champion(222, "BOTTOM", 5200, 2500),
      ],
    },
  },
  "/api/patch": {
    body: {
      patch: "25.24",
      champions: [
        {
          name: "Ahri",
          championId: 103,
          verdict: "buff",
          summary: "Orb of Deception deals more damage early.",
          details: [{ title: "Q", lines: ["Damage 40 → 45"] }],
          winRate: { before: { games: 900, wins: 450 }, now: { games: 800, wins: 428 } },
        },
        {
          name: "Garen",
          championId: 86,
          verdict: "nerf",
          summary: "Judgment spins for less damage.",
          details: [{ title: "E - Judgment" }],
        },
      ],
    },
  },
};

/** The main window's page with the services scripted; collects what it logs as problems. */
async function openMain(answers: StatsTable = stats): Promise<{ page: Page; problems: string[] }> {
  context = await chromium.newContext({ viewport: { width: 1180, height: 760 } });
  await keepToOrigin(context, server.origin);
  await serveServices(context, () => answers);
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
  await page.goto(`${server.origin}/index.html`, { waitUntil: "load" });
  return { page, problems };
}

async function showTab(page: Page, label: string) {
  await page.locator(`nav button[title="${label}"], [title="${label}"]`).first().click();
}

describe("main window tabs", () => {
  it("draws the tier list, the patch notes, the help and the settings", async () => {
    const { page, problems } = await openMain();

    await showTab(page, "Tier list");
    await page.locator(".tier-table tbody tr").first().waitFor();
    expect(await page.locator(".tier-table tbody tr .tier-champ").first().textContent()).toBe(
      "Ahri · Mid",
    );
    expect(await page.locator(".large-title p").textContent()).toBe(
      "From games Brindleway has collected on patch 25.24",
    );
    const card = page.locator(".tier-card");
    expect(await card.evaluate((element) => getComputedStyle(element).padding)).toBe("6px 10px");
    await page.screenshot({ path: resolve(results, "main-tier-list.png") });

    await showTab(page, "Patch notes");
    await page.locator(".pn-card").first().waitFor();
    await page.locator(".pn-head").first().click();
    await page.locator(".pn-head").nth(1).click();
    await page.locator(".pn-details").nth(1).waitFor();
    expect(await page.locator(".pn-detail b").allTextContents()).toEqual(["Q", "E - Judgment"]);
    await page.screenshot({ path: resolve(results, "main-patch-notes.png") });

    await showTab(page, "Help");
    await page.locator(".help-question").first().click();
    await page.locator(".help-answer li").first().waitFor();
    await page.screenshot({ path: resolve(results, "main-help.png") });
    // This build is for Linux: no Windows installer question.
    const questions = await page.locator(".help-question span:first-child").allTextContents();
    expect(questions).toContain("Home is empty or a player's profile won't load");
    expect(questions.filter((q) => q.includes("Windows"))).toEqual([]);

    await showTab(page, "Settings");
    await page.locator(".group").first().waitFor();
    await page.screenshot({ path: resolve(results, "main-settings.png"), fullPage: true });
    const startup = page.locator(".group").first();
    expect(await startup.locator(".row-title").first().textContent()).toBe("Start at login");
    const footer = await startup.locator(".group-footer").textContent();
    expect(footer).toMatch(/so it waits in the system tray\.$/);

    expect(problems).toEqual([]);
  });
});

async function screenshot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await entryPlayedOut(page);
  await page.screenshot({ path: resolve(results, `${name}.png`) });
}

const rune = (keystone: number, games: number, winRate: number) => ({
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [keystone, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  games,
  winRate,
});

describe("the Game tab", () => {
  it("in a game shows the build panel and the five lanes", async () => {
    const ahri = "/api/champions/103";
    const { page, problems } = await openMain({
      [`${ahri}?position=MIDDLE`]: { body: detailJson },
      [`${ahri}/slot?slot=2&mode=general&position=MIDDLE`]: { body: slotJson },
    });
    await page.evaluate((snapshot) => {
      const fake = window.__bwFake!;
      fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "InProgress");
      fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 420 } } });
      fake.route("GET", "/lol-lobby/v2/lobby", null);
      fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 2 } });
      fake.scriptLive({ value: snapshot });
    }, midGameJson);
    await page.locator(".card .bp.bp-embedded").waitFor({ timeout: 15_000 });
    await page.locator(".lane-rows .lane-role").first().waitFor({ timeout: 15_000 });
    expect(await page.getAttribute(".side-item.active", "title")).toBe("Game");
    expect(await page.textContent(".large-title h1")).toBe("Live game");
    expect(await page.locator(".lane-role").allTextContents()).toEqual([
      "TOP",
      "JGL",
      "MID",
      "BOT",
      "SUP",
    ]);
    // The embedded panel has no drag handle; the two cards stand side by side.
    expect(await page.locator(".bp-embedded [title='Drag to move']").count()).toBe(0);
    // The cards' places are read once their entry has played out.
    await entryPlayedOut(page);
    const [panel, lanes] = await page.locator(".live-pair > .card").all();
    const [a, b] = [(await panel.boundingBox())!, (await lanes.boundingBox())!];
    expect(b.x).toBeGreaterThan(a.x + a.width);
    expect(b.y).toBeCloseTo(a.y, 0);
    await screenshot(page, "main-game-live");

    await page.locator("button.lane-player").first().click();
    await page.locator(".sheet-backdrop [role=dialog]").waitFor();
    // The sheet lies over the whole window, not inside the lanes card.
    expect((await page.locator(".sheet-backdrop").boundingBox())!.width).toBe(1180);
    await screenshot(page, "main-game-profile");
    expect(problems).toEqual([]);
  });

  it("in a Swiftplay lobby imports a pick's runes into the lobby", async () => {
    const swiftplay = {
      ...detailJson,
      games: 640,
      winRate: 0.532,
      runes: [rune(8112, 320, 0.54), rune(8128, 180, 0.52), rune(8010, 90, 0.5)],
    };
    const { page, problems } = await openMain({
      "/api/champions/103?position=MIDDLE&queue=480": { body: swiftplay },
      "/api/champions/86?position=TOP&queue=480": { body: { ...swiftplay, games: 12 } },
      "/api/champions/86?position=TOP": { body: { ...swiftplay, games: 4100 } },
    });
    await page.evaluate(() => {
      const fake = window.__bwFake!;
      const lobby = {
        gameConfig: { queueId: 480 },
        localMember: {
          playerSlots: [
            { championId: 103, positionPreference: "MIDDLE", perks: "", spell1: 4, spell2: 12 },
            { championId: 86, positionPreference: "TOP", perks: "", spell1: 4, spell2: 12 },
          ],
        },
      };
      fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "Lobby");
      fake.route("GET", "/lol-lobby/v2/lobby", () => structuredClone(lobby));
      fake.route("PUT", "/lol-lobby/v1/lobby/members/localMember/player-slots", (args) => {
        lobby.localMember.playerSlots = args.body as typeof lobby.localMember.playerSlots;
        return null;
      });
      fake.route("GET", "/lol-summoner/v1/current-summoner", { summonerId: 40001 });
      fake.route("GET", "/lol-item-sets/v1/item-sets/40001/sets", { itemSets: [] });
      fake.route("PUT", "/lol-item-sets/v1/item-sets/40001/sets", null);
      fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 2 } });
      (window as unknown as { lobby: typeof lobby }).lobby = lobby;
    });
    await page.locator(".lobby-pick .champ-stats").nth(1).waitFor({ timeout: 15_000 });
    expect(await page.textContent(".large-title h1")).toBe("Swiftplay picks");
    expect(await page.locator(".champ-stats").allTextContents()).toEqual([
      "53% WR · 640 games in Swiftplay",
      "53% WR · 4,100 games (ranked data)",
    ]);
    const firstPick = page.locator(".lobby-pick").first();
    await firstPick.locator("button", { hasText: "Import" }).nth(1).click();
    await page.locator(".lobby-pick .status").waitFor();
    expect(await page.textContent(".lobby-pick .status")).toBe(
      "Imported runes, spells and item set into pick 1",
    );
    type Held = { lobby: { localMember: { playerSlots: { perks: string }[] } } };
    const written = await page.evaluate(() =>
      (window as unknown as Held).lobby.localMember.playerSlots.map((slot) => slot.perks),
    );
    expect(JSON.parse(written[0]).perkIds[0]).toBe(8128);
    expect(written[1]).toBe("");
    await screenshot(page, "main-game-swiftplay");
    expect(problems).toEqual([]);
  });
});
