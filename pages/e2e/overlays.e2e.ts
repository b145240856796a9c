// The minimap, lanes, HUD and scouting pages in Debian's chromium, each over a scripted game,
// with a screenshot of what they draw at their windows' sizes on a 1920 by 1080 screen.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Browser as Chromium, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { keepToOrigin, launchChromium } from "./browser";
import { playRankedGame } from "./clientRoutes";
import { startServer, type PageServer } from "./server";
import { midScoutReport, serveServices, type StatsTable } from "./services";
import type { LiveGameData } from "../src/shared/game/liveGame";
import midGameJson from "../test/fixtures/live-rift-midgame.json";
import detailJson from "../test/fixtures/stats-ahri-detail.json";
import slotJson from "../test/fixtures/stats-ahri-slot.json";
import benchmarksJson from "../test/fixtures/stats-ahri-benchmarks.json";

const dist = resolve(__dirname, "../dist-e2e");
const results = resolve(__dirname, "../test-results");

let server: PageServer;
let chromium: Chromium;
let context: BrowserContext | null = null;
const blocked: string[] = [];
let stats: StatsTable = {};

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

/** A fresh context whose viewport is the window's size on a 1920 by 1080 screen. */
async function windowContext(width: number, height: number): Promise<BrowserContext> {
  context = await chromium.newContext({
    viewport: { width, height },
    screen: { width: 1920, height: 1080 },
  });
  await keepToOrigin(context, server.origin, blocked);
  await serveServices(context, () => stats);
  return context;
}

const midGame = () => structuredClone(midGameJson) as LiveGameData;

/** Opens a page at its window's size and collects what it logs as problems and throws. */
async function open(file: string, width: number, height: number, init?: () => void) {
  const page = await (await windowContext(width, height)).newPage();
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

/** A screenshot over a dark backdrop, like the game behind the transparent window. */
async function screenshot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(() => {
    document.documentElement.style.background = "#1d2a26";
  });
  await page.screenshot({ path: resolve(results, `${name}.png`) });
}

/** The texts of every element that matches, in document order. */
const textsOf = (page: Page, selector: string) => page.locator(selector).allTextContents();

describe("the overlay pages in a game", () => {
  it("minimap: timers, inhibitors and the blue jungler's first clear", async () => {
    stats = {
      "/api/jungle-path/64": {
        body: { steps: ["red", "krugs", "raptors", "wolves", "blue", "gromp", "scuttleTop"] },
      },
    };
    const live = midGame();
    live.activePlayer.riotId = "Quiet Monk#EUW";
    live.gameData.gameTime = 84;
    live.events = {
      Events: [
        { EventName: "InhibKilled", EventTime: 20, InhibKilled: "Barracks_T1_L1" },
        { EventName: "InhibKilled", EventTime: 60, InhibKilled: "Barracks_T2_C1" },
      ],
    };
    // The minimap window: a square 55% of the screen's height.
    const { page, problems } = await open("minimap.html", 594, 594);
    await playRankedGame(page, live);
    await page.locator(".mm-step").nth(6).waitFor();
    await screenshot(page, "minimap-game");

    expect(await textsOf(page, ".mm-step")).toEqual(["1", "2", "3", "4", "5", "6", "7"]);
    expect(await textsOf(page, ".mm-timer.soon")).toEqual(Array(12).fill("0:06"));
    expect(await textsOf(page, ".mm-timer.inhib.ally")).toEqual(["3:56"]);
    expect(await textsOf(page, ".mm-timer.inhib.enemy")).toEqual(["4:36"]);
    const frame = (await page.locator(".mm-frame").boundingBox())!;
    // 24.5% of 1080 square, 0.3% of 1080 from the window's bottom and right edges.
    const side = 0.245 * 1080;
    const corner = 594 - 0.003 * 1080 - side;
    for (const [value, expected] of [
      [frame.width, side],
      [frame.height, side],
      [frame.x, corner],
      [frame.y, corner],
    ]) {
      expect(value).toBeCloseTo(expected, 1);
    }
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });

  it("lanes: the team gold and each lane's differences between the scoreboard's rows", async () => {
    const { page, problems } = await open("lanes.html", 220, 1080);
    await playRankedGame(page, midGame());
    await page.locator(".chip").nth(5).waitFor();
    await screenshot(page, "lanes-game");

    expect(await page.locator(".chip").count()).toBe(6);
    const totals = await textsOf(page, ".chip-totals-row");
    expect(totals[0]).toMatch(/^[\d,]+[◀▶=][\d,]+$/);
    // The chips sit at their percentages of the window's height, centred on the middle line.
    const centres = await page.locator(".chip").evaluateAll((chips) =>
      chips.map((c) => {
        const box = c.getBoundingClientRect();
        return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
      }),
    );
    const tops = [21, 34, 41.8, 49.6, 57.4, 65.2];
    expect(centres).toEqual(tops.map((percent) => [110, Math.round(10.8 * percent)]));
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });

  it("HUD: the level-up prompt and the live statistics above the ability bar", async () => {
    const ahri = "/api/champions/103";
    stats = {
      [`${ahri}?position=MIDDLE`]: { body: detailJson },
      [`${ahri}/slot?slot=2&mode=general&position=MIDDLE`]: { body: slotJson },
      [`/api/benchmarks/103?queue=420&position=MIDDLE`]: { body: benchmarksJson },
    };
    // The HUD window: 70% of the screen's height wide, half of it tall.
    const { page, problems } = await open("hud.html", 756, 540);
    await playRankedGame(page, midGame());
    await page.locator(".hud-stat").nth(3).waitFor();
    await page.locator(".hud-key").waitFor();
    await screenshot(page, "hud-game");

    expect(await textsOf(page, ".hud-key")).toEqual(["W"]);
    expect(await textsOf(page, ".hud-stat strong")).toEqual(["8.5", "0.56", "0.45", "0.10"]);
    const strip = (await page.locator(".hud").boundingBox())!;
    // Its bottom 15% of the screen's height above the window's bottom, centred.
    expect(strip.y + strip.height).toBeCloseTo(540 - 162, 0);
    expect(strip.x + strip.width / 2).toBeCloseTo(378, 0);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });

  it("HUD in a game against bots: the figures without a verdict", async () => {
    stats = {};
    const { page, problems } = await open("hud.html", 756, 540);
    const live = midGame();
    for (const player of live.allPlayers) player.position = "";
    await page.evaluate((snapshot) => {
      const fake = window.__bwFake!;
      fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 830 } } });
      fake.scriptLive({ value: snapshot });
      fake.emit("overlay-shown");
    }, live);
    await page.locator(".hud-stat").nth(3).waitFor();
    await screenshot(page, "hud-bot-game");
    expect(await textsOf(page, ".hud-stat strong")).toEqual(["8.5", "0.56", "0.45", "0.10"]);
    const classes = await page
      .locator(".hud-stat")
      .evaluateAll((chips) => chips.map((chip) => chip.className));
    expect(classes).toEqual(["hud-stat", "hud-stat", "hud-stat", "hud-stat"]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("scouting: the lane opponent, the enemy jungler and a duo, fitted to the window", async () => {
    const scoutPath = (riotId: string, position: string) =>
      `/api/scout?riotId=${encodeURIComponent(riotId)}&position=${position}&queue=420`;
    const enemies = midGame()
      .allPlayers.filter((p) => p.team === "CHAOS")
      .map((p) => p.riotId!);
    stats = {
      [scoutPath("Shadow Step#NA1", "MIDDLE")]: {
        body: midScoutReport,
      },
      [scoutPath("Blood Hunter#NA1", "JUNGLE")]: {
        body: {
          games: 10,
          wins: 4,
          position: "JUNGLE",
          avgCs10: 52,
          earlyDeathGames: 0,
          firstBloodGames: 1,
          startSide: { top: 7, bot: 3 },
          gankShare: { top: 0.3, mid: 0.1, bot: 0.45 },
          roamsPerGame: 0,
          roamTargets: { top: null, mid: null, bot: null },
        },
      },
      [`/api/premades?riotIds=${encodeURIComponent(enemies.join(","))}`]: {
        body: { groups: [{ riotIds: ["Shadow Step#NA1", "blood hunter#na1"], sharedGames: 5 }] },
      },
    };
    const live = midGame();
    live.gameData.gameTime = 40;
    const { page, problems } = await open("scout.html", 300, 420);
    await playRankedGame(page, live);
    await page.locator(".premade").waitFor();
    await page.locator(".scout-lines").nth(1).waitFor();
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector(".scout-panel")!).visibility === "visible",
    );
    const fitted = await page.evaluate(() =>
      window.__bwFake!.windowCalls.filter((c) => c.op === "set_size").map((c) => c.args.value),
    );
    const panelHeight = Math.ceil((await page.locator(".scout-panel").boundingBox())!.height);
    expect(fitted.at(-1)).toEqual({ type: "Logical", width: 300, height: panelHeight });
    await page.locator(".scout-panel").screenshot({
      path: resolve(results, "scout-game.png"),
      omitBackground: true,
    });

    expect(await textsOf(page, ".scout-lines li")).toEqual([
      "81 CS at 10 min (strong farmer)",
      "In on first blood in 6 of 12 games",
      "Roams 1.25× per game before 14:00, mostly bot",
      "52 CS at 10 min",
      "Never died before 8:00 in recent games",
      "Starts top side in 7 of 10 games",
      "Early fights by lane: bot 45%, top 30%",
    ]);
    expect(await textsOf(page, ".scout-tip")).toEqual([
      "They look for first blood. Respect their level 2 and 3 timings.",
      "Expect them bot side around 3:15 after a top-side start. Ward accordingly.",
    ]);
    expect(await textsOf(page, ".premade")).toEqual(["Zed + Warwick · duo"]);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });
});

describe("the overlay layout on a 1920 by 1080 screen", () => {
  // The game's minimap with the default layout: 24.5% of the height square, 0.3% from the
  // bottom right corner.
  const minimapTop = 1080 - 0.003 * 1080 - 0.245 * 1080;

  it("build panel: with three alerts it stops above the minimap, the alerts folded first", async () => {
    const ahri = "/api/champions/103";
    stats = {
      [`${ahri}?position=MIDDLE`]: { body: detailJson },
      [`${ahri}/slot?slot=2&mode=general&position=MIDDLE`]: { body: slotJson },
    };
    // Four enemies finish an item between the first two readings.
    const later = midGame();
    const finish = (champion: string, itemID: number) => {
      const player = later.allPlayers.find((p) => p.championName === champion)!;
      player.items.push({ itemID, slot: 5, count: 1, consumable: false } as never);
    };
    finish("Zed", 3071);
    finish("Caitlyn", 3089);
    finish("Warwick", 3065);
    finish("Dr. Mundo", 3157);
    // A window as tall as the screen, so only the page's own limit can stop the panel, standing
    // where the panel opens: 16 px in from the right, a fifth of the height (216 px) down.
    const { page, problems } = await open("overlay.html", 340, 1080, () => {
      Object.defineProperty(window, "screenX", { get: () => 1564 });
      Object.defineProperty(window, "screenY", { get: () => 216 });
    });
    await page.evaluate(
      ([first, second]) => {
        const fake = window.__bwFake!;
        fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 420 } } });
        fake.scriptLive({ value: first }, { value: second });
      },
      [midGame(), later] as const,
    );
    const panel = page.locator(".overlay-panel.bp");
    // Short of room above the minimap, the alerts fold first: the first one and a count of the
    // others.
    await panel.locator(".bp-spike-more").waitFor();
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector(".bp-page")!).visibility === "visible",
    );
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "overlay-three-alerts");

    expect(await panel.locator(".bp-spike").count()).toBe(1);
    const more = Number((await panel.locator(".bp-spike-more").textContent())!.slice(1));
    expect(more).toBe(2);
    const box = (await panel.boundingBox())!;
    expect(216 + box.height).toBeLessThanOrEqual(minimapTop);
    const shown = await panel.locator(".bp-options li").count();
    expect(shown).toBeGreaterThan(1);

    // With the minimap on the left the panel has the room down to the screen's bottom: every
    // alert shows, and the item options, which were never given up, are the same.
    await page.evaluate(() => {
      localStorage.setItem("overlayLayout", JSON.stringify({ mapLeft: true }));
      window.dispatchEvent(new StorageEvent("storage", { key: "overlayLayout" }));
    });
    await page.waitForFunction(() => document.querySelectorAll(".bp-spike").length === 3);
    expect(await panel.locator(".bp-options li").count()).toBe(shown);
    expect(216 + (await panel.boundingBox())!.height).toBeGreaterThan(minimapTop);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });

  it("build panel in Arena: sixteen players, no build, nothing outside the window", async () => {
    const live = midGame();
    const me = live.allPlayers.find((p) => p.championName === "Ahri")!;
    const template = live.allPlayers.find((p) => p.championName === "Garen")!;
    const player = (id: string, i: number, team: string) => ({
      ...structuredClone(template),
      riotId: `Arena Player ${i}#EUW`,
      summonerName: `Arena Player ${i}`,
      championName: id,
      rawChampionName: `game_character_displayname_${id}`,
      team,
      position: "",
    });
    // Eight teams of two: the player and a partner, and fourteen others, one of them a champion
    // newer than the static data.
    const others = ["Caitlyn", "DrMundo", "Fiddlesticks", "Gnar", "Jinx", "Kalista", "LeeSin"]
      .concat(["Leona", "Lulu", "Lux", "Malphite", "Soraka", "Thresh", "Newcomer"])
      .map((id, i) => player(id, i + 1, "CHAOS"));
    live.allPlayers = [{ ...me, position: "" }, player("Garen", 0, me.team), ...others];
    live.gameData = { ...live.gameData, gameMode: "CHERRY", mapNumber: 30 };
    stats = {};
    const { page, problems } = await open("overlay.html", 340, 1080, () => {
      Object.defineProperty(window, "screenX", { get: () => 1564 });
      Object.defineProperty(window, "screenY", { get: () => 216 });
    });
    await page.evaluate((snapshot) => {
      const fake = window.__bwFake!;
      fake.route("GET", "/lol-gameflow/v1/session", {
        gameData: { queue: { id: 1700, gameMode: "CHERRY" } },
        map: { id: 30, gameMode: "CHERRY" },
      });
      fake.scriptLive({ value: snapshot });
    }, live);
    const panel = page.locator(".overlay-panel.bp");
    await panel.locator(".bp-empty").waitFor();
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector(".bp-page")!).visibility === "visible",
    );
    await screenshot(page, "overlay-arena-sixteen-players");

    expect(await panel.locator(".bp-empty").textContent()).toBe(
      "No build advice in Arena: its items and rules are its own.",
    );
    expect(await panel.locator(".bp-enemy").count()).toBe(14);
    for (const part of [".bp-game", ".bp-next", ".bp-options", ".bp-tabs"]) {
      expect(await panel.locator(part).count()).toBe(0);
    }
    // Nothing reaches past the window's right edge, and the LIVE pill is whole.
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll(".bp *")]
        .filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5)
        .map((e) => e.className || e.tagName),
    );
    expect(outside).toEqual([]);
    const live_ = page.locator(".bp-live");
    expect(await live_.evaluate((e) => e.scrollWidth <= e.clientWidth)).toBe(true);
    expect(await live_.textContent()).toBe("● LIVE");
    const stranger = panel.locator('.bp-enemy img[alt="Newcomer"]');
    expect(await stranger.getAttribute("src")).toMatch(/^data:image\/svg\+xml,/);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });

  it("minimap: at 70 s no two camp timers cover each other", async () => {
    const live = midGame();
    live.gameData.gameTime = 70;
    live.events = { Events: [] };
    const { page, problems } = await open("minimap.html", 594, 594);
    await playRankedGame(page, live);
    await page.locator(".mm-timer").nth(13).waitFor();
    await screenshot(page, "minimap-70s");

    const boxes = await page
      .locator(".mm-timer")
      .evaluateAll((chips) => chips.map((chip) => chip.getBoundingClientRect().toJSON()));
    expect(boxes).toHaveLength(14);
    type Box = (typeof boxes)[number];
    const cover = (a: Box, b: Box) =>
      a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const overlaps = boxes.flatMap((a, i) => boxes.slice(i + 1).filter((b) => cover(a, b)));
    expect(overlaps).toEqual([]);
    expect(problems).toEqual([]);
    expect(blocked).toEqual([]);
    await page.close();
  });
});
