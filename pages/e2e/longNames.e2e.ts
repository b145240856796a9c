// The longest Riot IDs in Debian's chromium: 16 wide Latin letters, 16 CJK ones and a 5-letter
// tag of wide letters, on the surfaces that show a player's name. Each name stays inside its box,
// cut with an ellipsis, whole in its tooltip, and pushes nothing out of view: no box grows wider
// than its window, no close button leaves the sheet, no horizontal scroll bar shows.

import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { LiveGameData } from "../src/shared/game/liveGame";
import midGameJson from "../test/fixtures/live-rift-midgame.json";
import reviewJson from "../test/fixtures/match-review.json";
import { goldSoloRank, playRankedGame, routeLookedUp, routeSignedIn } from "./clientRoutes";
import { midScoutReport, type StatsTable } from "./services";
import { entryPlayedOut } from "./browser";
import { pagesSession, results } from "./session";

const longNames: [label: string, name: string, tag: string][] = [
  ["wide Latin", "WWWWWWWWWWWWWWWW", "EUW"],
  ["CJK", "超级无敌长名字的玩家测试一二三四", "EUW"],
  ["wide Latin with a wide tag", "MMMMMMMMMMMMMMMM", "MMMMM"],
];

let stats: StatsTable = {};
const session = pagesSession(() => stats);

interface Fit {
  /** How far any element of the box reaches past the box's right edge, in pixels. */
  overflow: number;
  /** The box scrolls sideways. */
  scrolls: boolean;
  /** The name's tooltip. */
  title: string | null;
  /** The name is drawn cut (its text is wider than its box). */
  cut: boolean;
}

/** How the name (`name`) and everything else in its box (`box`) fit the box. */
function measure(page: Page, box: string, name: string): Promise<Fit> {
  return page.evaluate(
    ([boxSelector, nameSelector]) => {
      const outer = document.querySelector<HTMLElement>(boxSelector)!;
      const right = outer.getBoundingClientRect().right;
      let overflow = 0;
      for (const each of outer.querySelectorAll("*")) {
        const rect = each.getBoundingClientRect();
        if (rect.width > 0) overflow = Math.max(overflow, rect.right - right);
      }
      const shown = outer.querySelector<HTMLElement>(nameSelector)!;
      return {
        overflow: Math.round(overflow),
        scrolls: outer.scrollWidth > outer.clientWidth,
        title: shown.getAttribute("title"),
        cut: shown.scrollWidth > shown.clientWidth,
      };
    },
    [box, name] as const,
  );
}

async function newPage(width: number, height: number) {
  const page = await session.browser.context.newPage();
  await page.setViewportSize({ width, height });
  const problems: string[] = [];
  page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
  return { page, problems };
}

async function screenshot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: resolve(results, `${name}.png`) });
}

const slug = (label: string) => label.replace(/\W+/g, "-");

describe("the longest names", () => {
  it.each(longNames)(
    "scouting holds a %s name and every line after it",
    async (label, name, tag) => {
      const riotId = `${name}#${tag}`;
      const live = structuredClone(midGameJson) as LiveGameData;
      live.gameData.gameTime = 40;
      const opponent = live.allPlayers.find((p) => p.riotId === "Shadow Step#NA1")!;
      opponent.riotId = riotId;
      opponent.riotIdGameName = name;
      stats = {
        [`/api/scout?riotId=${encodeURIComponent(riotId)}&position=MIDDLE&queue=420`]: {
          body: midScoutReport,
        },
      };
      const { page, problems } = await newPage(300, 420);
      await page.goto(`${session.server.origin}/scout.html`, { waitUntil: "load" });
      await playRankedGame(page, live);
      await page.locator(".scout-lines li").first().waitFor({ timeout: 30_000 });
      await page.waitForFunction(
        () => getComputedStyle(document.querySelector(".scout-panel")!).visibility === "visible",
      );
      const fit = await measure(page, ".scout-panel", ".scout-name");
      expect(fit).toEqual({ overflow: 0, scrolls: false, title: riotId, cut: true });
      // The panel is as wide as its window, the lines wrap inside it.
      const panel = (await page.locator(".scout-panel").boundingBox())!;
      expect(panel.width).toBeLessThanOrEqual(300);
      await screenshot(page, `long-name-scout-${slug(label)}`);
      expect(problems).toEqual([]);
      await page.close();
    },
  );

  it.each(
    longNames.flatMap(([label, name, tag]) =>
      [
        [1080, 760],
        [1280, 720],
      ].map(([width, height]) => [label, width, height, name, tag] as const),
    ),
  )(
    "the profile sheet holds a %s name at %dx%d, its close button in view",
    async (label, width, height, name, tag) => {
      stats = {};
      const { page, problems } = await newPage(width, height);
      await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
      await page.waitForSelector(".titlebar-status");
      await routeLookedUp(page, {
        gameName: name,
        tagLine: tag,
        puuid: "puuid-long",
        summoner: { profileIconId: 4567, summonerLevel: 231 },
        ranks: { queues: [goldSoloRank] },
        history: { games: { games: [] } },
      });
      await page.fill(".side-search input", `${name}#${tag}`);
      await page.press(".side-search input", "Enter");
      await page.waitForSelector(".sheet .rank", { timeout: 30_000 });
      await entryPlayedOut(page);
      const fit = await measure(page, ".sheet", ".sheet-title .profile-name");
      // The CJK name fits the sheet whole; the wide Latin ones are cut.
      expect(fit).toEqual({
        overflow: 0,
        scrolls: false,
        title: `${name}#${tag}`,
        cut: label !== "CJK",
      });
      const sheet = (await page.locator(".sheet").boundingBox())!;
      const close = (await page.locator(".sheet-close").boundingBox())!;
      expect(close.x + close.width).toBeLessThanOrEqual(sheet.x + sheet.width);
      await screenshot(page, `long-name-profile-${slug(label)}-${width}x${height}`);
      expect(problems).toEqual([]);
      await page.close();
    },
  );

  it.each(longNames)(
    "Home's profile card holds a %s name beside the ranks",
    async (label, name, tag) => {
      stats = {};
      const { page, problems } = await newPage(1080, 760);
      await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
      await page.locator(".app-content .card").first().waitFor();
      await routeSignedIn(page, {
        summoner: {
          gameName: name,
          tagLine: tag,
          puuid: "p-1",
          summonerLevel: 512,
          profileIconId: 29,
        },
        ranks: {
          queues: [
            {
              queueType: "RANKED_SOLO_5x5",
              tier: "DIAMOND",
              division: "II",
              leaguePoints: 62,
              wins: 88,
              losses: 71,
            },
          ],
        },
        history: { games: { games: [] } },
      });
      await page.locator(".card.profile .profile-name").waitFor({ timeout: 15_000 });
      await entryPlayedOut(page);
      const fit = await measure(page, ".card.profile", ".profile-name");
      expect(fit.overflow).toBe(0);
      expect(fit.scrolls).toBe(false);
      expect(fit.title).toBe(`${name}#${tag}`);
      await screenshot(page, `long-name-home-${slug(label)}`);
      expect(problems).toEqual([]);
      await page.close();
    },
  );

  it("the match's scoreboards hold all three, each row inside its table", async () => {
    const matchId = "EUW1_7001";
    const me = "Faker%23KR1";
    const player = (name: string, tag: string, championId: number, position: string) => ({
      name,
      tag,
      championId,
      level: 16,
      spells: [4, 14],
      position,
      kills: 5,
      deaths: 4,
      assists: 7,
      damage: 18000,
      damageTaken: 18000,
      gold: 12000,
      cs: 180,
      visionScore: 24,
      items: [3020, 1056, 3089, 0, 0, 0],
    });
    const [wide, cjk, wideTag] = longNames.map(([, name, tag]) => [name, tag] as const);
    const team = (teamId: number, win: boolean, players: ReturnType<typeof player>[]) => ({
      teamId,
      win,
      kills: 25,
      gold: 61000,
      objectives: { towers: 5, dragons: 2, barons: 1, grubs: 3, inhibitors: 1 },
      bans: [],
      players,
    });
    stats = {
      [`/api/breakdown?matchId=${matchId}&riotId=${me}`]: { body: reviewJson.breakdown },
      [`/api/match/${matchId}`]: {
        body: {
          durationMin: 26.4,
          teams: [
            team(100, true, [
              player(...wideTag, 86, "TOP"),
              player("Lee Sin Fan", "EUW", 64, "JUNGLE"),
              player("Faker", "KR1", 103, "MIDDLE"),
              player("Caitlyn Player", "EUW", 51, "BOTTOM"),
              player("Lulu Player", "EUW", 117, "UTILITY"),
            ]),
            team(200, false, [
              player("Malphite Rock", "EUW", 54, "TOP"),
              player(...cjk, 19, "JUNGLE"),
              player(...wide, 238, "MIDDLE"),
              player("Jinx Rockets", "EUW", 222, "BOTTOM"),
              player("Thresh Hook", "EUW", 412, "UTILITY"),
            ]),
          ],
        },
      },
    };
    const { page, problems } = await newPage(1080, 760);
    await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
    await page.locator(".app-content .card").first().waitFor();
    const gameStats = {
      win: true,
      kills: 6,
      deaths: 3,
      assists: 8,
      totalMinionsKilled: 190,
      neutralMinionsKilled: 12,
    };
    await routeSignedIn(page, {
      summoner: { gameName: "Faker", tagLine: "KR1", puuid: "p-1", summonerLevel: 512 },
      ranks: { queues: [] },
      history: {
        platformId: "EUW1",
        games: {
          games: [
            {
              gameId: 7001,
              queueId: 420,
              gameCreation: Date.now() - 3_600_000,
              gameDuration: 1680,
              participants: [
                { championId: 103, timeline: { lane: "MIDDLE", role: "SOLO" }, stats: gameStats },
              ],
            },
          ],
        },
      },
    });
    await page.locator(".matches .match.reviewable").first().click({ timeout: 15_000 });
    await page.locator(".scoreboard .name-link").first().waitFor({ timeout: 15_000 });
    await entryPlayedOut(page);
    const fits = await page.locator(".team").evaluateAll((teams) =>
      teams.map((team) => {
        const right = team.getBoundingClientRect().right;
        const table = team.querySelector("table")!;
        return {
          overflow: Math.round(Math.max(0, table.getBoundingClientRect().right - right)),
          names: [...team.querySelectorAll<HTMLElement>(".player-name")].map((cell) => ({
            inside: cell.getBoundingClientRect().right <= right,
            title: cell.querySelector(".name-link")?.getAttribute("title") ?? null,
          })),
        };
      }),
    );
    const row = (id: string) => ({ inside: true, title: `${id}: view their profile` });
    expect(fits).toEqual([
      {
        overflow: 0,
        names: [
          row(wideTag.join("#")),
          row("Lee Sin Fan#EUW"),
          row("Faker#KR1"),
          row("Caitlyn Player#EUW"),
          row("Lulu Player#EUW"),
        ],
      },
      {
        overflow: 0,
        names: [
          row("Malphite Rock#EUW"),
          row(cjk.join("#")),
          row(wide.join("#")),
          row("Jinx Rockets#EUW"),
          row("Thresh Hook#EUW"),
        ],
      },
    ]);
    await screenshot(page, "long-name-scoreboards");
    expect(problems).toEqual([]);
    await page.close();
  });
});
