// The six built pages in Debian's chromium, against the fake host, under a strict policy.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, type Browser } from "./browser";
import { startServer, type PageServer } from "./server";

const dist = resolve(__dirname, "../dist-e2e");
const results = resolve(__dirname, "../test-results");

let server: PageServer;
let browser: Browser;
const blocked: string[] = [];

beforeAll(async () => {
  mkdirSync(results, { recursive: true });
  server = await startServer(dist);
  browser = await launchBrowser();
  // Nothing may leave the machine: record and refuse every other address.
  await browser.context.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith(server.origin + "/")) return route.continue();
    blocked.push(url);
    return route.abort();
  });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** Opens a page and collects what it says on its console and what it throws. */
async function open(file: string, storage: Record<string, string> = {}) {
  const page = await browser.context.newPage();
  await page.addInitScript((items) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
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

const pages: [string, string, string, string][] = [
  ["index.html", "main", "Brindleway", "app"],
  ["overlay.html", "overlay", "Brindleway Overlay", "overlay"],
  ["lanes.html", "lanes", "Brindleway Lanes", "overlay"],
  ["minimap.html", "minimap", "Brindleway Minimap", "overlay"],
  ["hud.html", "hud", "Brindleway HUD", "overlay"],
  ["scout.html", "scout", "Brindleway Scouting", "overlay"],
];

describe("the six pages", () => {
  it.each(pages)("%s loads cleanly and renders its root", async (file, label, title, bodyClass) => {
    const { page, problems } = await open(file);
    await page.waitForFunction(() => document.getElementById("root")!.childNodes.length > 0);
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
