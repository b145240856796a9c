// The main window in Debian's chromium over a scripted League client, with a screenshot.

import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { entryPlayedOut } from "./browser";
import { pagesSession, results } from "./session";

const session = pagesSession();

describe("the main window", () => {
  it("follows a Swiftplay lobby and draws its frame", async () => {
    const page = await session.browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    const problems: string[] = [];
    page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
    await page.waitForSelector(".titlebar-status");
    expect(await page.textContent(".titlebar-status")).toBe("League client closed");
    await page.evaluate(() => {
      const fake = window.__bwFake!;
      fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "Lobby");
      fake.route("GET", "/lol-lobby/v2/lobby", { gameConfig: { queueId: 480 } });
      fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 0 } });
    });
    await page.waitForSelector(".side-live", { timeout: 10_000 });
    expect(await page.textContent(".titlebar-status")).toBe("In lobby");
    expect(await page.getAttribute(".side-item.active", "title")).toBe("Game");
    await page.click('.side-item[title="Home"]');
    await page.waitForSelector(".banner", { timeout: 10_000 });
    // Let the page-in animation of the new tab end.
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "main-window.png") });
    const pushed = await page.evaluate(() =>
      window.__bwFake!.calls("set_overlay_state").map((args) => args.config),
    );
    expect(pushed.at(-1)).toMatchObject({ inGame: false, itemsMode: "tab", lanes: true });
    expect(problems).toEqual([]);
    await page.close();
  });

  // The hint under the search field never lies over the Home tab; in the narrow layout the
  // field opens from its button with the typing in it.
  it.each([
    ["wide", 1280, false],
    ["narrow", 900, true],
  ])("keeps the player search's hint off the Home tab (%s)", async (_name, width, narrow) => {
    const page = await session.browser.context.newPage();
    await page.setViewportSize({ width, height: 700 });
    await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
    await page.waitForSelector(".titlebar-status");
    if (narrow) {
      await page.click(".side-search-button");
      await page.keyboard.type("Nobody");
      expect(await page.inputValue(".side-search input")).toBe("Nobody");
    } else {
      await page.fill(".side-search input", "Nobody");
    }
    await page.keyboard.press("Enter");
    await page.waitForSelector(".side-search-hint");
    expect(await page.textContent(".side-search-hint")).toBe("Use Name#TAG");
    // Enter searched: the field is still there, with its text.
    expect(await page.isVisible(".side-search input")).toBe(true);
    const hint = (await page.locator(".side-search-hint").boundingBox())!;
    const home = (await page.locator('.side-item[title="Home"]').boundingBox())!;
    const overlaps =
      hint.x < home.x + home.width &&
      home.x < hint.x + hint.width &&
      hint.y < home.y + home.height &&
      home.y < hint.y + hint.height;
    await page.screenshot({ path: resolve(results, `player-search-${_name}.png`) });
    expect(overlaps, JSON.stringify({ hint, home })).toBe(false);
    await page.close();
  });
});
