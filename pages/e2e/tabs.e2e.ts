// The main window's Tier list, Patch notes and Help tabs in Debian's chromium, over scripted
// statistics answers, with a screenshot of each.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Browser as Chromium, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./browser";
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
async function openMain(): Promise<{ page: Page; problems: string[] }> {
  context = await chromium.newContext({ viewport: { width: 1180, height: 760 } });
  await context.route("**/*", (route) => {
    const url = route.request().url();
    return url.startsWith(server.origin + "/") ? route.continue() : route.abort();
  });
  await serveServices(context, () => stats);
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
    expect(footer).toMatch(/\(in the system tray\)\.$/);

    expect(problems).toEqual([]);
  });
});
