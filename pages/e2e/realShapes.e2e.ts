// The pages in Debian's chromium over the shapes the real game sends and the simulation long
// did not: a raw champion name, a spectated game, a custom game against bots with no positions
// and creep scores in steps of 10; with screenshots at 1920x1080 and 1280x720.

import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { entryPlayedOut } from "./browser";
import { pagesSession, results } from "./session";
import type { LiveGameData } from "../src/shared/game/liveGame";
import midGameJson from "../test/fixtures/live-rift-midgame.json";

const session = pagesSession();

const raw = (name: string) => `game_character_displayname_${name}`;

/** The mid-game snapshot as a custom game against bots on a Chinese client sends it. */
function customBotGame(): LiveGameData {
  const live = structuredClone(midGameJson) as LiveGameData;
  for (const player of live.allPlayers) {
    player.position = "";
    player.scores.creepScore = Math.floor(player.scores.creepScore / 10) * 10;
  }
  const me = live.allPlayers.find((p) => p.riotId === "Fox Fire#EUW")!;
  me.championName = "远古恐惧";
  me.rawChampionName = raw("FiddleSticks");
  return live;
}

function spectated(): LiveGameData {
  const live = structuredClone(midGameJson) as LiveGameData;
  (live as Record<string, unknown>).activePlayer = {
    error: "Spectator mode doesn't currently support this feature",
  };
  live.gameData.gameTime = 1616;
  return live;
}

async function mainWindowInGame(page: Page, live: LiveGameData, queue: number) {
  await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
  await page.waitForSelector(".titlebar-status");
  await page.evaluate(
    ([snapshot, id]) => {
      const fake = window.__bwFake!;
      fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "InProgress");
      fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id } } });
      fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 0 } });
      fake.scriptLive({ value: snapshot });
    },
    [live, queue] as const,
  );
}

const pageText = (page: Page) => page.evaluate(() => document.body.innerText);

describe("the real game's shapes in the pages", () => {
  for (const [width, height] of [
    [1920, 1080],
    [1280, 720],
  ]) {
    it(`a Fiddlesticks in a custom game against bots at ${width}x${height}`, async () => {
      const page = await session.browser.context.newPage();
      await page.setViewportSize({ width, height });
      const problems: string[] = [];
      page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
      await mainWindowInGame(page, customBotGame(), -1);
      await page.waitForSelector(".large-title p", { timeout: 15_000 });
      await page.waitForFunction(
        () => document.querySelector(".large-title p")?.textContent?.startsWith("Fiddlesticks"),
        undefined,
        { timeout: 15_000 },
      );
      // The lane board's notice is the last card to fill.
      await page.getByText("No lane positions in this game mode.").waitFor({ timeout: 15_000 });
      await entryPlayedOut(page);
      await page.screenshot({ path: resolve(results, `real-custom-fiddlesticks-${width}.png`) });
      const text = await pageText(page);
      expect(text).not.toMatch(/game_character_displayname|NaN|undefined|vs Zed|Waiting for/);
      expect(text).toContain("No lane positions in this game mode.");
      expect(problems).toEqual([]);
      await page.close();
    });

    it(`a spectated game at ${width}x${height}`, async () => {
      const page = await session.browser.context.newPage();
      await page.setViewportSize({ width, height });
      await mainWindowInGame(page, spectated(), 420);
      await page.waitForFunction(
        () => document.querySelector(".large-title p")?.textContent === "Spectating",
        undefined,
        { timeout: 15_000 },
      );
      await entryPlayedOut(page);
      await page.screenshot({ path: resolve(results, `real-spectated-${width}.png`) });
      const pushed = await page.evaluate(() =>
        window.__bwFake!.calls("set_overlay_state").map((args) => args.config),
      );
      expect(pushed.at(-1)).toMatchObject({ inGame: false });
      expect(await pageText(page)).toContain("You're spectating");
      await page.close();
    });
  }
});
