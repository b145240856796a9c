// The six built pages in Debian's chromium, against the fake host, under a strict policy.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { entryPlayedOut, keepToOrigin, launchBrowser, type Browser } from "./browser";
import { startServer, type PageServer } from "./server";
import { serveServices, type StatsTable } from "./services";
import midGameJson from "../test/fixtures/live-rift-midgame.json";
import detailJson from "../test/fixtures/stats-ahri-detail.json";
import slotJson from "../test/fixtures/stats-ahri-slot.json";
import { platform } from "../src/shared/host/deployment";

const dist = resolve(__dirname, "../dist-e2e");
const results = resolve(__dirname, "../test-results");

let server: PageServer;
let browser: Browser;
const blocked: string[] = [];
let stats: StatsTable = {};
let statsAsked: string[] = [];

beforeAll(async () => {
  mkdirSync(results, { recursive: true });
  server = await startServer(dist);
  browser = await launchBrowser();
  // Nothing may leave the machine: record and refuse every other address.
  await keepToOrigin(browser.context, server.origin, blocked);
  statsAsked = await serveServices(browser.context, () => stats);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Opens a page with the given web storage; collects what it logs as problems and throws. */
async function open(file: string, storage: Record<string, string> = {}, init?: () => void) {
  const page = await browser.context.newPage();
  // Every page starts from the given storage only: the context keeps the origin's storage.
  await page.addInitScript((items) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  if (init) await page.addInitScript(init);
  const problems: string[] = [];
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warning") problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`failed: ${r.url()}`));
  await page.goto(`${server.origin}/${file}`, { waitUntil: "load" });
  return { page, problems };
}

async function waitForReports(count: number) {
  for (let i = 0; i < 100 && server.reports.length < count; i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
}

// File, window label, title, body class, and whether the page shows something out of game.
const pages: [string, string, string, string, boolean][] = [
  ["index.html", "main", "Brindleway", `app platform-${platform}`, true],
  ["overlay.html", "overlay", "Brindleway Overlay", "overlay", false],
  ["lanes.html", "lanes", "Brindleway Lanes", "overlay", false],
  ["minimap.html", "minimap", "Brindleway Minimap", "overlay", false],
  ["hud.html", "hud", "Brindleway HUD", "overlay", false],
  ["scout.html", "scout", "Brindleway Scouting", "overlay", false],
];

describe("the six pages", () => {
  it.each(pages)("%s loads cleanly", async (file, label, title, bodyClass, shows) => {
    const { page, problems } = await open(file);
    if (shows) {
      await page.waitForFunction(() => document.getElementById("root")!.childNodes.length > 0);
      // The screenshot is the picture the desktop's paint test holds its window against: taken
      // once the title bar says the client's state and the page's entry has played out (an
      // animation that never ends is a part of the picture, not a change to wait for).
      await page.waitForSelector(".titlebar-status");
      await entryPlayedOut(page);
    } else {
      // Out of game the page asks for the game and shows nothing: its window stays clear.
      await page.waitForFunction(() => window.__bwFake!.calls("live_game_data").length > 1);
      expect(await page.evaluate(() => document.getElementById("root")!.innerHTML)).toBe("");
    }
    expect(await page.title()).toBe(title);
    const state = await page.evaluate(() => ({
      bodyClass: document.body.className,
      margin: getComputedStyle(document.body).margin,
      fakeHost: window.__bwFake !== undefined,
    }));
    expect(state).toEqual({ bodyClass, margin: "0px", fakeHost: true });
    await page.screenshot({ path: resolve(results, `${label}.png`) });
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });
});

/** Whether the page cancels the default action of a Tab press and of a mouse press. */
function cancelsDefaults(page: Page) {
  return page.evaluate(() => {
    const tab = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    const letter = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
    const press = new MouseEvent("mousedown", { button: 2, bubbles: true, cancelable: true });
    document.body.dispatchEvent(tab);
    document.body.dispatchEvent(letter);
    document.body.dispatchEvent(press);
    return {
      tab: tab.defaultPrevented,
      letter: letter.defaultPrevented,
      press: press.defaultPrevented,
    };
  });
}

describe("page start-up", () => {
  it("cancels Tab and mouse presses on the build panel page only", async () => {
    const overlay = await open("overlay.html");
    expect(await cancelsDefaults(overlay.page)).toEqual({ tab: true, letter: false, press: true });
    const main = await open("index.html");
    expect(await cancelsDefaults(main.page)).toEqual({ tab: false, letter: false, press: false });
    await overlay.page.close();
    await main.page.close();
  });

  it("reports uncaught errors and rejections to the statsUrl address", async () => {
    const { page } = await open("hud.html", { statsUrl: server.origin });
    await page.evaluate(() => {
      setTimeout(() => {
        throw new Error("boom in the hud");
      });
      void Promise.reject("League client not running");
    });
    await waitForReports(2);
    const reports = [...server.reports].sort((a, b) =>
      String(a.message).localeCompare(String(b.message)),
    );
    expect(reports).toHaveLength(2);
    expect(reports[0]).toEqual({
      version: "1.6.0",
      window: "hud",
      message: "League client not running",
    });
    expect(reports[1]).toMatchObject({
      version: "1.6.0",
      window: "hud",
      message: expect.stringContaining("boom in the hud"),
      stack: expect.stringContaining("boom in the hud"),
    });
    await page.close();
  });
});

describe("the build panel in a game", () => {
  it("shows advice, an alert and the skill prompt in a scripted mid-game snapshot", async () => {
    const ahri = "/api/champions/103";
    stats = {
      [`${ahri}?position=MIDDLE`]: { body: detailJson },
      [`${ahri}/slot?slot=2&mode=general&position=MIDDLE`]: { body: slotJson },
    };
    // On a 1920 by 1080 screen, where the panel has the room for every part it shows here
    // (on a smaller one it folds some away to stay above the minimap).
    const { page, problems } = await open("overlay.html", {}, () => {
      Object.defineProperty(window.screen, "width", { get: () => 1920 });
      Object.defineProperty(window.screen, "height", { get: () => 1080 });
    });
    await page.setViewportSize({ width: 340, height: 760 });
    // Zed finishes Black Cleaver between the first two readings: one item alert.
    const later = structuredClone(midGameJson);
    const zed = later.allPlayers.find((p) => p.championName === "Zed")!;
    zed.items.splice(2, 1, { itemID: 3071, slot: 2, count: 1, consumable: false } as never);
    await page.evaluate(
      ([first, second]) => window.__bwFake!.scriptLive({ value: first }, { value: second }),
      [midGameJson, later] as const,
    );
    const panel = page.locator(".overlay-panel.bp");
    await panel.locator(".bp-spike").waitFor();
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector(".bp-page")!).visibility === "visible",
    );
    await page.evaluate(() => document.fonts.ready);
    await panel.screenshot({ path: resolve(results, "overlay-midgame.png"), omitBackground: true });

    expect(await panel.locator(".bp-spike-text").allTextContents()).toEqual([
      "Zed finished Black Cleaver",
    ]);
    expect(await panel.locator(".bp-drakes").textContent()).toBe("2-1 drakes");
    expect(await panel.locator(".bp-level-up").textContent()).toMatch(/^Level up [QWER]$/);
    expect(await panel.locator(".bp-champ-line").textContent()).toBe("Meta build · Slot 2");
    expect(await panel.locator(".bp-options li").count()).toBeGreaterThan(0);
    // The gold bar's split is set through the style object, which the strict policy admits.
    const split = await panel
      .locator(".bp-gold-bar > span")
      .evaluateAll((spans) => spans.map((s) => getComputedStyle(s).flexGrow));
    expect(split.every((grow) => Number(grow) > 1)).toBe(true);
    expect(statsAsked).toContain(`${ahri}/slot?slot=2&mode=general&position=MIDDLE`);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });
});
