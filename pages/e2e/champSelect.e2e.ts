// The Game tab in champion select in Debian's chromium, over a scripted League client and
// statistics service: hovering, then locking in, which imports the best page; with screenshots.

import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { StatsTable } from "./services";
import { entryPlayedOut } from "./browser";
import { pagesSession, results } from "./session";

const row = (championId: number, position: string, games: number, winRate: number) => ({
  championId,
  position,
  games,
  wins: Math.round(games * winRate),
  winRate,
  pickRate: 0.08,
  banRate: 0.04,
});

const perks = [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011];

const ahri = {
  games: 5200,
  winRate: 0.531,
  pickRate: 0.08,
  banRate: 0.04,
  position: "MIDDLE",
  patch: "15.22",
  runes: [
    { primaryStyleId: 8100, subStyleId: 8300, perkIds: perks, games: 2400, winRate: 0.545 },
    {
      primaryStyleId: 8200,
      subStyleId: 8100,
      perkIds: [8229, ...perks.slice(1)],
      games: 900,
      winRate: 0.52,
    },
  ],
  spells: [{ spellIds: [4, 14] }],
  matchups: [
    { opponentId: 238, games: 120, wins: 66, winRate: 0.55 },
    { opponentId: 99, games: 80, wins: 30, winRate: 0.375 },
  ],
  items: [
    { itemId: 3089, games: 900, wins: 500, winRate: 0.556 },
    { itemId: 3020, games: 1200, wins: 640, winRate: 0.533 },
  ],
  setups: [{ keystone: 8112, subStyleId: 8300, items: [3020, 3089], games: 240, winRate: 0.56 }],
};

const rows = {
  patch: "15.22",
  champions: [
    row(103, "MIDDLE", 5200, 0.531),
    row(238, "MIDDLE", 4100, 0.497),
    row(99, "MIDDLE", 2600, 0.522),
    row(54, "TOP", 3000, 0.515),
    row(86, "TOP", 2900, 0.507),
    row(117, "UTILITY", 2200, 0.53),
  ],
};

const stats: StatsTable = {
  "/api/champions": { body: rows },
  "/api/champions?position=MIDDLE": { body: rows },
  "/api/champions/103?position=MIDDLE": { body: ahri },
  "/api/champions/103?position=MIDDLE&vs=238": { body: ahri },
  "/api/champions/238?position=MIDDLE": {
    body: { ...ahri, matchups: [{ opponentId: 99, games: 60, wins: 24, winRate: 0.4 }] },
  },
  "/api/combos/103": {
    body: {
      combos: [
        { name: "Charm pick", sequence: ["E", "Q", "AA"], when: "When they walk up to last-hit." },
        { name: "All in", sequence: ["R", "E", "Q", "W", "R2"], when: "After level 6." },
      ],
      tip: "Hold the charm until they use their dash.",
    },
  },
  "/api/insights?riotId=Fox%20Fire%23EUW": {
    body: { matchups: [{ opponentId: 238, games: 5, wins: 3, earlyDeaths: 2, csDiff10: 6 }] },
  },
};

const session = pagesSession(() => stats);

describe("champion select", () => {
  it("advises on the hovered champion and imports the best page on lock-in", async () => {
    const page = await session.browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    const problems: string[] = [];
    page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
    await page.goto(`${session.server.origin}/index.html`, { waitUntil: "load" });
    await page.waitForSelector(".titlebar-status");
    await page.evaluate(() => {
      const fake = window.__bwFake!;
      const me = { cellId: 0, championId: 0, championPickIntent: 103, assignedPosition: "middle" };
      const session = {
        localPlayerCellId: 0,
        myTeam: [
          { ...me, spell1Id: 4, spell2Id: 14 },
          { cellId: 1, championId: 86 },
        ],
        theirTeam: [
          { cellId: 5, championId: 54 },
          { cellId: 6, championId: 238 },
        ],
      };
      (window as unknown as { session: typeof session }).session = session;
      fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "ChampSelect");
      fake.route("GET", "/lol-gameflow/v1/session", {
        gameData: { queue: { id: 420 } },
        map: { id: 11 },
      });
      fake.route("GET", "/lol-champ-select/v1/session", () => session);
      fake.route("GET", "/lol-summoner/v1/current-summoner", {
        gameName: "Fox Fire",
        tagLine: "EUW",
        puuid: "me",
        summonerId: 42,
      });
      fake.route("GET", "/lol-perks/v1/pages", []);
      fake.route("GET", "/lol-perks/v1/inventory", { canAddCustomPage: true });
      fake.route("POST", "/lol-perks/v1/pages", null);
      fake.route("PATCH", "/lol-champ-select/v1/session/my-selection", null);
      fake.route("GET", "/lol-item-sets/v1/item-sets/42/sets", { itemSets: [], timestamp: 0 });
      fake.route("PUT", "/lol-item-sets/v1/item-sets/42/sets", null);
      for (const position of ["MIDDLE", "NONE"]) {
        const path = `/lol-perks/v1/recommended-pages/champion/103/position/${position}/map/11`;
        fake.route("GET", path, []);
      }
    });
    await page.waitForSelector(".cs-matchup", { timeout: 15_000 });
    await page.waitForSelector(".cs-list-head h3 >> text=Bans that protect Ahri");
    expect(await page.textContent(".bd-title")).toBe("Ahri");
    expect(await page.textContent(".cs-matchup-who")).toBe("Zed");
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "champ-select-hovering.png"), fullPage: true });

    await page.evaluate(() => {
      const { session } = window as unknown as { session: { myTeam: { championId: number }[] } };
      session.myTeam[0].championId = 103;
    });
    await page.waitForSelector(".cs-status.good", { timeout: 15_000 });
    expect(await page.textContent(".cs-status.good")).toBe(
      "Imported runes, spells and the item set for Ahri. Now in the client: the “All games” page.",
    );
    await page.waitForSelector(".ability-combos");
    const writes = await page.evaluate(() =>
      window
        .__bwFake!.calls("lcu_request")
        .filter((args) => args.method !== "GET")
        .map((args) => `${String(args.method)} ${String(args.path)}`),
    );
    expect(writes).toEqual([
      "POST /lol-perks/v1/pages",
      "PATCH /lol-champ-select/v1/session/my-selection",
      "PUT /lol-item-sets/v1/item-sets/42/sets",
    ]);
    await entryPlayedOut(page);
    await page.screenshot({ path: resolve(results, "champ-select-locked-in.png"), fullPage: true });
    expect(problems).toEqual([]);
    await page.close();
  });
});
