import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake } from "../fakeHost";
import {
  advance,
  deferred,
  mountPage,
  resetOverlayPage,
  storeSetting,
} from "../support/overlayPage";
import { fixtureData } from "../fixtures/advisorFixtures";
import { ChampSelectHelper } from "../../src/main/champSelect";
import { getAutoImport } from "../../src/main/runeImport";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import { tryAgainShownMs } from "../../src/shared/stats/tryAgain";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const sessionPath = "/lol-champ-select/v1/session";
const setsPath = "/lol-item-sets/v1/item-sets/42/sets";

interface Pick {
  champion?: number;
  intent?: number;
  position?: string;
  enemies?: number[];
  spell1Id?: number;
  bench?: number[];
}

/** What the client's next champion-select reads see; null: not in champion select. */
let pick: Pick | null = null;
let queue = 420;
let map = 11;
let stats: Record<string, unknown> = {};
let statsUrls: string[] = [];
/** The statistics service answers every request with 503, as when it is down. */
let statsDown = false;
let hour = 0;

function session(p: Pick) {
  return {
    localPlayerCellId: 0,
    myTeam: [
      {
        cellId: 0,
        championId: p.champion ?? 0,
        championPickIntent: p.intent ?? 0,
        assignedPosition: p.position ?? "middle",
        spell1Id: p.spell1Id ?? 4,
        spell2Id: 14,
      },
    ],
    theirTeam: (p.enemies ?? [238]).map((championId, i) => ({ cellId: 5 + i, championId })),
    benchChampions: p.bench ?? [],
  };
}

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  // Each test starts past the caches' lifetimes.
  vi.setSystemTime(Date.UTC(2026, 0, 1) + ++hour * 3_600_000);
  resetOverlayPage();
  pick = null;
  queue = 420;
  map = 11;
  statsUrls = [];
  stats = {};
  statsDown = false;
  const base = statsBaseUrl();
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL) => {
      const path = String(input).slice(base.length);
      statsUrls.push(path);
      if (statsDown) return new Response("", { status: 503 });
      const answer = stats[path];
      if (answer === undefined) return new Response("missing", { status: 404 });
      const body = typeof answer === "function" ? await answer() : answer;
      return new Response(JSON.stringify(body), { status: 200 });
    }),
  );
  fake.route("GET", "/lol-gameflow/v1/session", () => ({
    gameData: { queue: { id: queue } },
    map: { id: map },
  }));
  fake.route("GET", sessionPath, () => {
    if (!pick) throw '404 Not Found: {"message":"No active delegate"}';
    return session(pick);
  });
  fake.route("GET", "/lol-summoner/v1/current-summoner", {
    gameName: "Fox Fire",
    tagLine: "EUW",
    puuid: "me",
    summonerId: 42,
  });
  fake.route(
    "GET",
    "/lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20",
    {
      games: { games: [] },
    },
  );
  for (const position of ["MIDDLE", "NONE"]) {
    for (const champion of [103, 238]) {
      const path = `/lol-perks/v1/recommended-pages/champion/${champion}/position/${position}/map/11`;
      fake.route("GET", path, []);
    }
  }
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

const runePage = (games: number, winRate: number, keystone = 8112) => ({
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [keystone, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  games,
  winRate,
});

const row = (championId: number, position: string, games: number, winRate: number) => ({
  championId,
  position,
  games,
  wins: Math.round(games * winRate),
  winRate,
  pickRate: 0.1,
  banRate: 0.05,
});

/** Ahri in the middle lane: Lux beats her, Zed is an even match; items for a build. */
function ahriDetail(extra: Record<string, unknown> = {}) {
  return {
    games: 1234,
    winRate: 0.531,
    pickRate: 0.08,
    banRate: 0.05,
    position: "MIDDLE",
    patch: "15.22",
    runes: [runePage(600, 0.55), runePage(300, 0.52, 8128)],
    spells: [{ spellIds: [4, 14] }],
    matchups: [
      { opponentId: 238, games: 40, wins: 22, winRate: 0.55 },
      { opponentId: 99, games: 10, wins: 2, winRate: 0.2 },
      // Nine games are too few; an even record is no reason to ban.
      { opponentId: 16, games: 9, wins: 0, winRate: 0 },
      { opponentId: 117, games: 20, wins: 10, winRate: 0.5 },
    ],
    items: [
      { itemId: 3089, games: 300, wins: 170, winRate: 0.567 },
      { itemId: 3020, games: 250, wins: 130, winRate: 0.52 },
    ],
    setups: [],
    ...extra,
  };
}

function serveRift() {
  stats["/api/champions"] = {
    champions: [
      row(103, "MIDDLE", 5000, 0.53),
      row(238, "MIDDLE", 4000, 0.51),
      row(99, "UTILITY", 3000, 0.52),
    ],
  };
  stats["/api/champions?position=MIDDLE"] = {
    champions: [
      row(103, "MIDDLE", 5000, 0.53),
      row(238, "MIDDLE", 4000, 0.51),
      row(117, "MIDDLE", 10, 0.7),
    ],
  };
  stats["/api/champions/103?position=MIDDLE"] = ahriDetail();
  stats["/api/champions/103?position=MIDDLE&vs=238"] = ahriDetail();
  stats["/api/champions/238?position=MIDDLE"] = {
    ...ahriDetail(),
    matchups: [{ opponentId: 99, games: 50, wins: 20, winRate: 0.4 }],
  };
  // A three-game average, as the service sends it: shown with one decimal.
  stats["/api/insights?riotId=Fox%20Fire%23EUW"] = {
    matchups: [{ opponentId: 238, games: 6, wins: 3, earlyDeaths: 4, csDiff10: 20 / 3 }],
  };
}

function serveClientImport() {
  fake.route("GET", "/lol-perks/v1/pages", [
    { id: 7, name: "Mine", isEditable: true, isDeletable: true, current: true },
  ]);
  fake.route("GET", "/lol-perks/v1/inventory", { canAddCustomPage: true });
  fake.route("POST", "/lol-perks/v1/pages", null);
  fake.route("PATCH", "/lol-champ-select/v1/session/my-selection", null);
  fake.route("GET", setsPath, { accountId: 1, itemSets: [], timestamp: 5 });
  fake.route("PUT", setsPath, null);
}

async function open() {
  const root = mountPage(<ChampSelectHelper data={fixtureData()} />);
  await settle();
  return root;
}

async function settle() {
  for (let i = 0; i < 5; i++) await advance(0);
}

/** The next poll, 1.5 s on. */
async function click(button: HTMLButtonElement | undefined) {
  act(() => button!.click());
  await settle();
}

async function nextPoll() {
  await advance(1500);
  await settle();
}

const text = (root: Element, selector: string) =>
  [...root.querySelectorAll(selector)].map((el) => el.textContent);

const lcuLines = () =>
  fake.calls("lcu_request").map((args) => `${String(args.method)} ${String(args.path)}`);

/** The requests since the first `skip`, less the poll's and the page loads'. */
const importLines = (skip = 0) =>
  lcuLines()
    .slice(skip)
    .filter((l) => !/gameflow|champ-select\/v1\/session$|recommended|match-history/.test(l));

const logLines = () => fake.calls("write_log").map((args) => `${args.level} ${args.message}`);

describe("ChampSelectHelper with the statistics service down, empty or answering", () => {
  const down = "Could not reach the statistics service.";
  it.each([
    // Without the service no lane opponent is known, so no counters list: strong picks, bans.
    ["down", [down, down], down],
    ["empty", ["Not enough games yet.", "Not enough games yet."], null],
    // Strong picks, counters to Zed, bans.
    ["ok", [null, null, null], null],
  ])("%s: the lists and the notice say so", async (kind, lists, notice) => {
    if (kind !== "empty") serveRift();
    statsDown = kind === "down";
    pick = { intent: 103 };
    const root = await open();
    await nextPoll();
    const empty = [...root.querySelectorAll(".cs-list")].map(
      (list) => list.querySelector("p.muted")?.textContent ?? null,
    );
    expect(empty).toEqual(lists);
    expect(root.querySelector(".stats-unreachable p")?.textContent?.startsWith(down) ?? null).toBe(
      notice === null ? null : true,
    );
    // The hovered champion and the client's pages stay whatever the service says.
    expect(root.querySelector(".cs-hero")?.className).toBe("cs-hero");
    if (kind === "down") {
      expect(root.textContent).not.toMatch(/Not enough games|No rune data/);
    }
  });

  it("tries again on a click and fills the lists once the service answers", async () => {
    serveRift();
    statsDown = true;
    pick = { intent: 103 };
    const root = await open();
    await nextPoll();
    statsDown = false;
    act(() => (root.querySelector(".stats-unreachable button") as HTMLElement).click());
    expect(root.querySelector(".stats-unreachable button")?.textContent).toBe("Trying again…");
    await advance(tryAgainShownMs);
    await settle();
    expect(root.querySelector(".stats-unreachable")).toBeNull();
    expect(root.querySelector(".cs-stats")).not.toBeNull();
    expect(text(root, ".cs-list p")).toEqual([]);
  });
});

interface ItemSetSent {
  title: string;
  associatedChampions: number[];
  blocks: { type: string; items: { id: string }[]; hideIfSummonerSpell: string }[];
}

/** What the status line adds after an import: the page that is now the client's. */
const inClient = (label: string) => `. Now in the client: the “${label}” page.`;

function importButton(root: Element, index = 0) {
  return root.querySelectorAll<HTMLButtonElement>(".cs-pages li button")[index];
}

describe("the stored auto-import", () => {
  it.each([
    ["false", false],
    ["true", true],
    ["no", true],
    ["", true],
    [null, true],
  ])("a stored auto-import of %j means %s", (stored, on) => {
    if (stored !== null) localStorage.setItem("autoImport", stored);
    expect(getAutoImport()).toBe(on);
  });
});

describe("ChampSelectHelper", () => {
  it("before the first state shows the empty hero and only the ban targets, loading", async () => {
    fake.route("GET", sessionPath, () => new Promise(() => undefined));
    const root = await open();
    expect(root.querySelector(".cs-hero")?.className).toBe("cs-hero empty");
    expect(root.querySelector(".bd-title")?.textContent).toBe("Pick your champion");
    expect(text(root, ".cs-list-head h3")).toEqual(["Ban targets"]);
    expect(text(root, ".cs-list p")).toEqual(["Loading…"]);
  });

  it("shows a hovered champion with its lane opponent, rune pages and the lists", async () => {
    serveRift();
    pick = { intent: 103 };
    const root = await open();
    expect(text(root, ".bd-chips span")).toEqual(["Mid", "Hovering"]);
    expect(root.querySelector(".bd-title")?.textContent).toBe("Ahri");
    expect(root.querySelector(".cs-stats")?.textContent).toBe(
      "53% win8% pick5% ban1,234 games · patch 25.22",
    );
    const matchup = root.querySelector(".cs-matchup")!;
    expect(matchup.querySelector(".cs-matchup-who")?.textContent).toBe("Zed");
    expect(matchup.querySelector("p.muted")?.textContent).toBe("You win 55% of 40 games");
    expect(matchup.querySelector("p.muted b")?.className).toBe("wr-up");
    expect(matchup.querySelector(".cs-note")?.textContent).toBe(
      "You: 3–3 · 4 deaths before 10 min · +6.7 CS at 10",
    );
    expect(matchup.querySelector(".cs-note b")?.className).toBe("wr-up");
    // Two general pages; the hint says an item set comes with the import.
    expect(text(root, ".cs-pages .page-label")).toEqual(["All games", "All games · alternative"]);
    expect(root.querySelector(".cs-pages li")?.className).toBe("best");
    expect(text(root, ".card-header .muted")).toContain(
      "Import also adds a Brindleway item set to the shop",
    );
    expect(text(root, ".cs-list-head h3")).toEqual([
      "Strong mid picks",
      "Counters to Zed",
      "Bans that protect Ahri",
    ]);
    const lists = [...root.querySelectorAll(".cs-list")];
    // Lulu's 10 games count among the strong picks; Zed is taken.
    expect(text(lists[0], ".cs-name")).toEqual(["Ahri", "Lulu"]);
    expect(text(lists[1], ".cs-name")).toEqual(["Lux"]);
    expect(text(lists[1], ".cs-num b")).toEqual(["60% in lane"]);
    // Lux's 8 wins in 10 protect Ahri; Soraka's 9 games and Lulu's even record do not.
    expect(text(lists[2], ".cs-name")).toEqual(["Lux"]);
    expect(text(lists[2], ".cs-num")).toEqual(["you win 20%10 games"]);
    expect(lists[2].querySelector<HTMLElement>(".cs-bar span")?.style.width).toBe("100%");
    expect(root.querySelector(".combos")).toBeNull();
  });

  it("a rune row without perk ids leaves the other pages, the client's page and the matchup", async () => {
    serveRift();
    const noPerks: Partial<ReturnType<typeof runePage>> = runePage(900, 0.6);
    delete noPerks.perkIds;
    stats["/api/champions/103?position=MIDDLE&vs=238"] = ahriDetail({
      runes: [{ ...runePage(950, 0.6), perkIds: null }, noPerks, runePage(600, 0.55)],
    });
    const client = {
      primaryStyleId: 8100,
      subStyleId: 8300,
      perks: [8112, 8139, 8138, 8135, 8345, 8347],
    };
    fake.route("GET", "/lol-perks/v1/recommended-pages/champion/103/position/MIDDLE/map/11", [
      client,
    ]);
    pick = { intent: 103 };
    const root = await open();
    expect(text(root, ".cs-pages .page-source")).toEqual([
      "All games55% WR · 600 games",
      "Client recommendation",
    ]);
    expect(root.querySelector(".cs-matchup p.muted")?.textContent).toBe("You win 55% of 40 games");
  });

  it("after the lock-in lists ban targets and shows setups and combos as text", async () => {
    serveRift();
    localStorage.setItem("autoImport", "false");
    stats["/api/combos/103"] = {
      combos: [
        {
          name: "<img src=x onerror=alert(1)>",
          sequence: ["E", "Q2", "AA", "Flash"],
          when: "<b>x</b>",
        },
      ],
      tip: "<script>bad()</script>",
    };
    pick = { champion: 103 };
    const root = await open();
    expect(text(root, ".bd-chips span")).toEqual(["Mid", "Locked in"]);
    expect(text(root, ".cs-list-head h3")).toContain("Ban targets");
    const combos = root.querySelector(".ability-combos")!;
    expect(combos.querySelector("img, b b")).toBeNull();
    expect(combos.querySelector(".combo-head b")?.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(text(combos, ".combo-key")).toEqual(["E", "Q2"]);
    expect(text(combos, ".combo-step")).toEqual(["Auto", "Flash"]);
    expect(root.querySelector(".combo-tip")?.textContent).toBe("<script>bad()</script>");
    expect(root.querySelector(".combo-tip script")).toBeNull();
  });

  it("a JSON-equal poll refetches and redraws nothing, nor does a changed spell alone", async () => {
    serveRift();
    pick = { intent: 103 };
    const root = await open();
    const hero = root.querySelector(".cs-hero-main");
    const fetched = statsUrls.length;
    const lcu = lcuLines().length;
    await nextPoll();
    await nextPoll();
    expect(statsUrls.length).toBe(fetched);
    // Each poll reads the queue (cached) and the two sessions, nothing else.
    expect(lcuLines().slice(lcu)).toEqual(
      Array(2)
        .fill([`GET ${sessionPath}`, "GET /lol-gameflow/v1/session"])
        .flat(),
    );
    expect(root.querySelector(".cs-hero-main")).toBe(hero);
    const recommended = () => lcuLines().filter((l) => l.includes("recommended")).length;
    const pagesRead = recommended();
    pick = { intent: 103, spell1Id: 12 };
    await nextPoll();
    expect(statsUrls.length).toBe(fetched);
    expect(recommended()).toBe(pagesRead);
  });

  it("drops a detail that arrives after the champion changed", async () => {
    serveRift();
    const late = deferred<unknown>();
    stats["/api/champions/103?position=MIDDLE&vs=238"] = () => late.promise;
    stats["/api/champions/238?position=MIDDLE"] = ahriDetail({ runes: [runePage(50, 0.6, 9923)] });
    stats["/api/champions/238?position=MIDDLE&vs=238"] =
      stats["/api/champions/238?position=MIDDLE"];
    pick = { intent: 103 };
    const root = await open();
    pick = { intent: 238 };
    await nextPoll();
    expect(root.querySelector(".bd-title")?.textContent).toBe("Zed");
    late.resolve(ahriDetail({ runes: [runePage(999, 0.7, 8010)] }));
    await settle();
    expect(root.querySelector(".bd-title")?.textContent).toBe("Zed");
    const pages = root.querySelectorAll(".cs-pages li");
    expect(pages).toHaveLength(1);
    expect(pages[0].textContent).toContain("60% WR · 50 games");
  });

  it.each<[string, Pick, number, boolean]>([
    ["nothing changed", { intent: 103 }, 11, true],
    ["the lane opponent is no longer known", { intent: 103, enemies: [99] }, 11, false],
    ["the position changed", { intent: 103, position: "top" }, 11, false],
    ["the map changed", { intent: 103 }, 12, false],
  ])("a detail that arrives late shows only when %s", async (_name, next, nextMap, shown) => {
    serveRift();
    const late = deferred<unknown>();
    stats["/api/champions/103?position=MIDDLE&vs=238"] = () => late.promise;
    pick = { intent: 103 };
    const root = await open();
    pick = next;
    map = nextMap;
    await nextPoll();
    late.resolve(ahriDetail({ runes: [runePage(999, 0.7, 8010)] }));
    await settle();
    expect(root.textContent?.includes("999 games")).toBe(shown);
  });

  it("in ARAM ranks the bench with the player's champion first among equals", async () => {
    map = 12;
    queue = 450;
    stats["/api/champions?queue=450"] = {
      champions: [
        row(103, "", 100, 0.5),
        row(238, "", 100, 0.6),
        row(99, "", 4, 1),
        row(86, "", 100, 0.5),
      ],
    };
    fake.route("GET", "/lol-perks/v1/recommended-pages/champion/103/position/NONE/map/12", []);
    pick = { champion: 103, position: "", bench: [86, 238, 99] };
    localStorage.setItem("autoImport", "false");
    const root = await open();
    // Nothing was locked in: the champion is the player's from the start.
    expect(text(root, ".bd-chips span")).toEqual(["ARAM", "Your champion"]);
    expect(root.querySelector(".cs-auto")?.textContent).toBe("Auto-import each champion you get");
    expect(text(root, ".cs-list-head h3")).toEqual(["ARAM bench"]);
    const entries = [...root.querySelectorAll(".cs-list li")];
    expect(entries.map((li) => [li.className, li.querySelector(".cs-name")?.textContent])).toEqual([
      ["better", "ZedSwap"],
      ["", "Lux"],
      ["current", "AhriYours"],
      ["", "Garen"],
    ]);
    // Lux ties with Zed on the smoothed rate but has too few games to show a rate or a swap.
    expect(text(entries[1], ".cs-num")).toEqual(["—not enough games"]);
    expect(entries[1].querySelector(".cs-bar")).toBeNull();
    expect(statsUrls).toContain("/api/champions/103?queue=450");
  });
});

describe("import", () => {
  beforeEach(() => {
    serveRift();
    serveClientImport();
    localStorage.setItem("autoImport", "false");
  });

  const runeAndSpellLines = [
    "GET /lol-perks/v1/pages",
    "GET /lol-perks/v1/inventory",
    "POST /lol-perks/v1/pages",
    "PATCH /lol-champ-select/v1/session/my-selection",
  ];
  const itemSetLines = [
    "GET /lol-summoner/v1/current-summoner",
    `GET ${setsPath}`,
    `PUT ${setsPath}`,
  ];

  it.each<[string, number, number, string]>([
    ["Arena", 1700, 30, "Arena has no rune pages or shop of League's usual kind"],
    ["Swarm", 1820, 33, "Swarm has no rune pages or shop of League's usual kind"],
    ["an unknown mode", 2300, 35, "Brindleway doesn't know this game mode yet"],
  ])("in %s writes nothing, by itself or by a button, and says why", async (_m, q, m, note) => {
    localStorage.setItem("autoImport", "true");
    queue = q;
    map = m;
    pick = { champion: 103 };
    const root = await open();
    await nextPoll();
    expect(root.querySelector(".cs-mode")?.textContent).toMatch(new RegExp(`^${note}`));
    expect(root.querySelectorAll("button")).toHaveLength(0);
    expect(root.querySelector(".cs-auto")).toBeNull();
    expect(lcuLines().filter((l) => !l.startsWith("GET "))).toEqual([]);
    expect(statsUrls.filter((u) => u.startsWith("/api/champions"))).toEqual([]);
  });

  it("in URF asks nothing of ranked statistics and offers no item set", async () => {
    queue = 1900;
    pick = { intent: 103 };
    const root = await open();
    expect(text(root, ".bd-chips span")[0]).toBe("URF");
    expect(root.querySelector(".cs-mode")?.textContent).toMatch(/no item set is written\.$/);
    expect(statsUrls.filter((u) => u.startsWith("/api/champions"))).toEqual([]);
  });

  it("writes the page, the spells and the item set in order, keeping the player's sets", async () => {
    const others = [{ title: "Other tool", associatedChampions: [103], blocks: [], x: "ü" }];
    fake.route("GET", setsPath, { accountId: 1, itemSets: others, timestamp: 5 });
    pick = { intent: 103 };
    const root = await open();
    const before = lcuLines().length;
    act(() => importButton(root).click());
    expect(root.querySelector(".cs-status")?.textContent).toBe("Importing…");
    await settle();
    expect(lcuLines().slice(before)).toEqual([...runeAndSpellLines, ...itemSetLines]);
    const status = root.querySelector(".cs-status")!;
    expect([status.className, status.textContent]).toEqual([
      "cs-status good",
      "Imported runes, spells and the item set for Ahri" + inClient("All games"),
    ]);
    const put = fake.calls("lcu_request").find((c) => c.method === "PUT")!.body as {
      itemSets: unknown[];
    };
    expect(JSON.stringify(put.itemSets.slice(1))).toBe(JSON.stringify(others));
    expect(logLines()).toContain("INFO Imported runes, spells and the item set for Ahri");
  });

  it("retries once after 'No active delegate' and then reports success", async () => {
    let refusals = 1;
    fake.route("POST", "/lol-perks/v1/pages", () => {
      if (refusals-- > 0) throw '500 Internal Server Error: {"message":"No active delegate"}';
      return null;
    });
    pick = { intent: 103 };
    const root = await open();
    const before = lcuLines().length;
    importButton(root).click();
    await settle();
    // The refused create is checked by reading the pages back: nothing of ours is there.
    const refused = [...runeAndSpellLines.slice(0, 3), "GET /lol-perks/v1/pages"];
    expect(importLines(before)).toEqual(refused);
    await advance(1500);
    await settle();
    expect(importLines(before)).toEqual([...refused, ...runeAndSpellLines, ...itemSetLines]);
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "Imported runes, spells and the item set for Ahri" + inClient("All games"),
    );
  });

  it("twice refused gives the specific text, logs it and writes no item set", async () => {
    fake.route("POST", "/lol-perks/v1/pages", () => {
      throw '500 Internal Server Error: {"message":"No active delegate"}';
    });
    pick = { intent: 103 };
    const root = await open();
    importButton(root).click();
    await settle();
    await advance(1500);
    await settle();
    const status = root.querySelector(".cs-status")!;
    expect([status.className, status.textContent]).toEqual([
      "cs-status bad",
      "Import failed: League isn't accepting rune pages right now. Try again in a few seconds.",
    ]);
    expect(lcuLines().filter((l) => l.includes("item-sets"))).toEqual([]);
    expect(logLines()).toContain(
      'ERROR Rune import for Ahri failed: 500 Internal Server Error: {"message":"No active delegate"}',
    );
  });

  it.each([
    ["29 games", { games: 29 }, "Imported runes, spells for Ahri", 0],
    ["no item rows", { items: [] }, "Imported runes, spells for Ahri", 0],
    ["a failed item-set read", {}, "Imported runes, spells (item set failed, see log) for Ahri", 1],
  ])("with %s reports the runes and spells", async (_name, extra, line, errors) => {
    stats["/api/champions/103?position=MIDDLE&vs=238"] = ahriDetail(extra);
    fake.route("GET", setsPath, () => {
      throw "500 Internal Server Error: down";
    });
    pick = { intent: 103 };
    const root = await open();
    importButton(root).click();
    await settle();
    expect(root.querySelector(".cs-status")?.textContent).toBe(line + inClient("All games"));
    expect(lcuLines()).not.toContain(`PUT ${setsPath}`);
    expect(
      logLines().filter((l) => l.startsWith("ERROR Item set import for Ahri failed")),
    ).toHaveLength(errors);
  });

  it("names the page now in the client and marks it, and takes the mark away on a failure", async () => {
    pick = { intent: 103 };
    const root = await open();
    const marks = () =>
      [...root.querySelectorAll(".cs-pages > li")].map((li) => [
        li.className,
        li.querySelector(".cs-in-client")?.textContent ?? null,
      ]);
    expect(marks()).toEqual([
      ["best", null],
      ["", null],
    ]);
    await click(importButton(root, 1));
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "Imported runes, spells and the item set for Ahri" + inClient("All games · alternative"),
    );
    expect(marks()).toEqual([
      ["best", null],
      ["imported", "In client"],
    ]);
    await click(importButton(root, 0));
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "Imported runes, spells and the item set for Ahri" + inClient("All games"),
    );
    expect(marks()).toEqual([
      ["best imported", "In client"],
      ["", null],
    ]);
    fake.route("POST", "/lol-perks/v1/pages", () => {
      throw "500 Internal Server Error: down";
    });
    await click(importButton(root, 1));
    expect(root.querySelector(".cs-status")?.textContent).toMatch(/^Import failed: /);
    expect(marks()).toEqual([
      ["best", null],
      ["", null],
    ]);
  });

  it("shows the client's own message of a JSON error and logs the whole text", async () => {
    const failure =
      '500 Internal Server Error: {"errorCode": "RPC_ERROR", "httpStatus": 500, ' +
      '"message": "Perk page is invalid"}';
    fake.route("POST", "/lol-perks/v1/pages", () => {
      throw failure;
    });
    pick = { intent: 103 };
    const root = await open();
    importButton(root).click();
    await settle();
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "Import failed: Perk page is invalid",
    );
    expect(logLines()).toContain(`ERROR Rune import for Ahri failed: ${failure}`);
  });

  it("builds the item set of the champion it started with when another is hovered meanwhile", async () => {
    const gate = deferred<void>();
    fake.route("POST", "/lol-perks/v1/pages", () => gate.promise.then(() => null));
    stats["/api/champions/238?position=MIDDLE&vs=238"] = ahriDetail({
      items: [{ itemId: 3031, games: 300, wins: 170, winRate: 0.567 }],
    });
    stats["/api/champions/238?position=MIDDLE"] =
      stats["/api/champions/238?position=MIDDLE&vs=238"];
    pick = { intent: 103 };
    const root = await open();
    importButton(root).click();
    await settle();
    pick = { intent: 238 };
    await nextPoll();
    expect(root.querySelector(".bd-title")?.textContent).toBe("Zed");
    gate.resolve();
    await settle();
    const put = fake.calls("lcu_request").find((c) => c.method === "PUT")!.body as {
      itemSets: {
        title: string;
        associatedChampions: number[];
        blocks: { items: { id: string }[] }[];
      }[];
    };
    const [set] = put.itemSets;
    expect([set.title, set.associatedChampions]).toEqual(["Brindleway: Ahri", [103]]);
    expect(set.blocks[0].items.map((i) => i.id)).toEqual(["3089"]);
  });

  it("two quick clicks run one import after the other", async () => {
    const gate = deferred<void>();
    fake.route("POST", "/lol-perks/v1/pages", () => gate.promise.then(() => null));
    pick = { intent: 103 };
    const root = await open();
    const before = lcuLines().length;
    importButton(root, 0).click();
    importButton(root, 1).click();
    await settle();
    gate.resolve();
    await settle();
    expect(importLines(before)).toEqual([
      ...runeAndSpellLines,
      ...itemSetLines,
      ...runeAndSpellLines,
      ...itemSetLines,
    ]);
  });
});

describe("auto-import", () => {
  beforeEach(() => {
    serveRift();
    serveClientImport();
  });

  const pageWrites = () => lcuLines().filter((l) => l === "POST /lol-perks/v1/pages").length;

  it("imports the first option once when the pick is locked in", async () => {
    pick = { intent: 103 };
    const root = await open();
    expect(pageWrites()).toBe(0);
    pick = { champion: 103 };
    await nextPoll();
    expect(pageWrites()).toBe(1);
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "Imported runes, spells and the item set for Ahri" + inClient("All games"),
    );
    expect(root.querySelector(".cs-pages li")?.className).toBe("best imported");
    await nextPoll();
    // A new opponent reloads the options; they are not imported again.
    pick = { champion: 103, enemies: [99] };
    stats["/api/champions"] = {
      champions: [row(103, "MIDDLE", 5000, 0.53), row(99, "MIDDLE", 3000, 0.52)],
    };
    await advance(300_001);
    await nextPoll();
    expect(root.querySelector(".cs-matchup-who")?.textContent).toBe("Lux");
    expect(pageWrites()).toBe(1);
  });

  it.each<[string, number, number, string]>([
    ["keeps a page chosen by hand for the champion then locked", 103, 1, "Ahri"],
    ["imports at a lock on another champion than the one chosen for", 238, 2, "Zed"],
  ])("%s", async (_name, locked, writes, shownName) => {
    stats["/api/champions/238?position=MIDDLE&vs=238"] = ahriDetail();
    pick = { intent: 103 };
    const root = await open();
    await click(importButton(root, 1));
    expect(pageWrites()).toBe(1);
    pick = { champion: locked };
    await nextPoll();
    await settle();
    await nextPoll();
    expect(pageWrites()).toBe(writes);
    expect(root.querySelector(".bd-title")?.textContent).toBe(shownName);
    const chosen = locked === 103 ? "All games · alternative" : "All games";
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      `Imported runes, spells and the item set for ${shownName}` + inClient(chosen),
    );
  });

  it("a lock on another champion than the hovered one imports that champion's own build", async () => {
    // Ahri is hovered and her options are shown; Zed is locked within one poll.
    const zedDetail = ahriDetail({
      runes: [{ ...runePage(700, 0.56, 8010), primaryStyleId: 8000 }],
      spells: [{ spellIds: [12, 4] }],
      items: [{ itemId: 3031, games: 300, wins: 170, winRate: 0.567 }],
    });
    const gate = deferred<void>();
    stats["/api/champions/238?position=MIDDLE&vs=238"] = () => gate.promise.then(() => zedDetail);
    pick = { intent: 103 };
    const root = await open();
    expect(root.querySelectorAll(".cs-pages li")).not.toHaveLength(0);
    pick = { champion: 238 };
    await nextPoll();
    // Zed's options are still on their way: nothing of Ahri's is shown or written.
    expect(root.querySelector(".bd-title")?.textContent).toBe("Zed");
    expect(root.querySelectorAll(".cs-pages li")).toHaveLength(0);
    expect(pageWrites()).toBe(0);
    gate.resolve();
    await settle();
    const bodies = (method: string) =>
      fake
        .calls("lcu_request")
        .filter((c) => c.method === method)
        .map((c) => c.body);
    expect(bodies("POST")).toEqual([
      {
        name: "Brindleway: Zed",
        primaryStyleId: 8000,
        subStyleId: 8300,
        selectedPerkIds: [8010, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
        current: true,
      },
    ]);
    // Flash stays on the key where the player has it (D).
    expect(bodies("PATCH")).toEqual([{ spell1Id: 4, spell2Id: 12 }]);
    const [set] = (bodies("PUT")[0] as { itemSets: ItemSetSent[] }).itemSets;
    expect([set.title, set.associatedChampions, set.blocks[0].items.map((i) => i.id)]).toEqual([
      "Brindleway: Zed",
      [238],
      ["3031"],
    ]);
    await nextPoll();
    expect(pageWrites()).toBe(1);
  });

  it("turning it on after the lock-in imports at once", async () => {
    storeSetting("autoImport", "false");
    pick = { champion: 103 };
    const root = await open();
    expect(pageWrites()).toBe(0);
    root.querySelector<HTMLButtonElement>(".cs-auto button")!.click();
    await settle();
    expect(pageWrites()).toBe(1);
    expect(localStorage.getItem("autoImport")).toBe("true");
  });

  it("never imports in lobby-pick mode, which shows a note in place of the buttons", async () => {
    queue = 480;
    pick = { champion: 103 };
    const root = await open();
    await nextPoll();
    expect(pageWrites()).toBe(0);
    expect(root.querySelectorAll(".cs-pages button")).toHaveLength(0);
    expect(root.querySelector(".cs-status")?.textContent).toBe(
      "This mode uses the runes and spells set on your lobby pick, so there's nothing to import here.",
    );
  });
});
