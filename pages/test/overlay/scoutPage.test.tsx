import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "../fakeHost";
import {
  advance,
  deferred,
  emitEvent,
  failStaticData,
  mountPage,
  provideStaticData,
  resetOverlayPage,
} from "../support/overlayPage";
import { fixtureData, midGame, playerOf, redSideJungler } from "../fixtures/advisorFixtures";
import type { LiveGameData } from "../../src/shared/game/liveGame";
import type { ScoutResult } from "../../src/shared/stats/statsApi";
import type { PremadeGroup, ScoutReport } from "../../src/shared/stats/statsTypes";
import { fetchPremades, fetchScoutReport } from "../../src/shared/stats/statsApi";
import { statsUnreachable } from "../../src/shared/stats/statsRequest";
import { reportFooter, scoutReportLines } from "../../src/overlay/scoutModel";
import { ScoutPage } from "../../src/overlay/scoutPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/statsApi")>()),
  fetchPremades: vi.fn(),
  fetchScoutReport: vi.fn(),
}));

const scout = vi.mocked(fetchScoutReport);
const premades = vi.mocked(fetchPremades);

/** A report of ten games with nothing remarkable, unless told otherwise. */
function report(fields: Partial<ScoutReport> = {}): ScoutReport {
  return {
    games: 10,
    wins: 6,
    position: "MIDDLE",
    avgCs10: 72,
    earlyDeathGames: 2,
    firstBloodGames: 1,
    startSide: { top: 0, bot: 0 },
    gankShare: { top: null, mid: null, bot: null },
    roamsPerGame: 0,
    roamTargets: { top: null, mid: null, bot: null },
    ...fields,
  };
}

const ok = (r: ScoutReport): ScoutResult => ({ status: "ok", report: r });
const none: ScoutResult = { status: "none" };
const failed: ScoutResult = { status: "error" };

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  resetOverlayPage();
  scout.mockReset();
  scout.mockResolvedValue(none);
  premades.mockReset();
  premades.mockResolvedValue([]);
  fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 440 } } });
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
});

async function showGame(live: LiveGameData | null) {
  fake.scriptLive(live ? { value: live } : { error: "No game running" });
  const root = mountPage(<ScoutPage />);
  await advance();
  provideStaticData(fixtureData());
  await advance();
  return root;
}

/** Each card as its label, name and body text. */
function cardsOf(root: Element) {
  return [...root.querySelectorAll(".scout-card")]
    .filter((card) => card.querySelector(".scout-name"))
    .map((card) => ({
      label: card.querySelector(".scout-label")?.textContent,
      name: card.querySelector(".scout-name")?.textContent,
      icon: card.querySelector(".scout-head img")?.getAttribute("src") ?? null,
      body: [...card.children].slice(1).map((e) => e.textContent),
    }));
}

const premadeLines = (root: Element) =>
  [...root.querySelectorAll(".premade")].map((row) => row.textContent);

const riotIds = (live: LiveGameData, team: string) =>
  live.allPlayers.filter((p) => p.team === team).map((p) => p.riotId);

describe("scoutReportLines", () => {
  it.each([
    [
      "a TOP laner who dies early and looks for first blood",
      report({ position: "TOP", avgCs10: 58.6, earlyDeathGames: 5, firstBloodGames: 4 }),
      [
        ["59 CS at 10 min (low)", "good"],
        ["Dies before 8:00 in 5 of 10 games", "good"],
        ["In on first blood in 4 of 10 games", "danger"],
      ],
      "They overextend early. Trade hard in the first few minutes and ask your jungler for an " +
        "early gank.",
    ],
    [
      "an even TOP farmer with the first-blood tip",
      report({ position: "TOP", avgCs10: 60, firstBloodGames: 4 }),
      [
        ["60 CS at 10 min", null],
        ["In on first blood in 4 of 10 games", "danger"],
      ],
      "They look for first blood. Respect their level 2 and 3 timings.",
    ],
    [
      "a strong TOP farmer who never dies early",
      report({ position: "TOP", avgCs10: 79, earlyDeathGames: 0 }),
      [
        ["79 CS at 10 min (strong farmer)", "danger"],
        ["Never died before 8:00 in recent games", null],
      ],
      null,
    ],
    [
      "a support gets no farming line; 0 of 0 games gives no ratios",
      report({ position: "UTILITY", games: 0, earlyDeathGames: 0, firstBloodGames: 0 }),
      [["Never died before 8:00 in recent games", null]],
      null,
    ],
    [
      "a jungler with an even start and lane fights",
      report({
        position: "JUNGLE",
        avgCs10: null,
        startSide: { top: 6, bot: 6 },
        gankShare: { top: 0.3, mid: null, bot: 0.45 },
      }),
      [["Early fights by lane: bot 45%, top 30%", "danger"]],
      null,
    ],
    [
      "a jungler who starts top",
      report({ position: "JUNGLE", avgCs10: 55, startSide: { top: 7, bot: 3 } }),
      [
        ["55 CS at 10 min", null],
        ["Starts top side in 7 of 10 games", null],
      ],
      "Expect them bot side around 3:15 after a top-side start. Ward accordingly.",
    ],
    [
      "a roaming mid laner",
      report({ roamsPerGame: 0.8, roamTargets: { top: 0.2, mid: 0, bot: 0.5 } }),
      [
        ["72 CS at 10 min", null],
        ["Roams 0.8× per game before 14:00, mostly bot", "danger"],
      ],
      "Ping your bot lane when they leave lane, then take their tower plates.",
    ],
    [
      "a roamer without targets",
      report({ roamsPerGame: 1, roamTargets: {} as ScoutReport["roamTargets"] }),
      [
        ["72 CS at 10 min", null],
        ["Roams 1× per game before 14:00", "danger"],
      ],
      "Ping your team when they leave lane, then take their tower plates.",
    ],
  ])("%s", (_name, r, lines, tip) => {
    const result = scoutReportLines(r);
    expect(result.lines.map((line) => [line.text, line.tone])).toEqual(lines);
    expect(result.tip).toBe(tip);
  });

  it.each([
    [
      "counts beyond belief or missing, each without its line",
      report({ games: 0, earlyDeathGames: 1e308, firstBloodGames: undefined, avgCs10: 1e21 }),
      [],
      "Last 0 mid games · 6W –L",
    ],
    [
      "a jungler's start against games that are no figure, and shares that are no record",
      report({
        position: "JUNGLE",
        games: "10" as unknown as number,
        earlyDeathGames: 0,
        startSide: { top: 5e-324, bot: 3 },
        gankShare: [1, 2] as unknown as ScoutReport["gankShare"],
      }),
      [
        "72 CS at 10 min (strong farmer)",
        "Never died before 8:00 in recent games",
        "Starts bot side in 3 of – games",
      ],
      "Last – jungle games · 6W –L",
    ],
    [
      "roams beyond belief",
      report({ roamsPerGame: 1e300, roamTargets: null as unknown as ScoutReport["roamTargets"] }),
      ["72 CS at 10 min"],
      "Last 10 mid games · 6W 4L",
    ],
  ])("words a report with %s", (_name, r, lines, footer) => {
    expect(scoutReportLines(r).lines.map((line) => line.text)).toEqual(lines);
    expect(reportFooter(r, r.position === "JUNGLE" ? "jungle" : "mid")).toBe(footer);
  });

  it("rounds a half share up, and drops shares below a fifth", () => {
    const r = report({ position: "JUNGLE", gankShare: { top: 0.285, mid: 0.199, bot: 0.2 } });
    expect(scoutReportLines(r).lines.map((l) => l.text)).toContain(
      "Early fights by lane: top 29%, bot 20%",
    );
  });
});

describe("ScoutPage", () => {
  it("shows a card per target, loading until its report is settled", async () => {
    const zed = deferred<ScoutResult>();
    const warwick = deferred<ScoutResult>();
    scout.mockImplementation((riotId) =>
      riotId === "Shadow Step#NA1" ? zed.promise : warwick.promise,
    );
    const root = await showGame(midGame());
    expect(root.querySelector<HTMLElement>(".scout-panel")?.style.visibility).toBe("hidden");
    expect(root.querySelector(".overlay-header")?.textContent).toBe("BRINDLEWAYScouting");
    expect(scout.mock.calls).toEqual([
      ["Shadow Step#NA1", "MIDDLE", 440],
      ["Blood Hunter#NA1", "JUNGLE", 440],
    ]);
    const loading = ["Reading their recent games…"];
    expect(cardsOf(root)).toEqual([
      {
        label: "Lane opponent",
        name: "Shadow Step#NA1",
        icon: expect.stringMatching(/\/img\/champion\/Zed\.png$/),
        body: loading,
      },
      {
        label: "Enemy jungler",
        name: "Blood Hunter#NA1",
        icon: expect.stringMatching(/\/img\/champion\/Warwick\.png$/),
        body: loading,
      },
    ]);

    zed.resolve(ok(report({ earlyDeathGames: 5, firstBloodGames: 4, avgCs10: 50 })));
    warwick.resolve(none);
    await advance();
    const [zedCard, warwickCard] = cardsOf(root);
    expect(zedCard.body).toEqual([
      "50 CS at 10 min (low)Dies before 8:00 in 5 of 10 gamesIn on first blood in 4 of 10 games",
      "They overextend early. Trade hard in the first few minutes and ask your jungler for an " +
        "early gank.",
      "Last 10 mid games · 6W 4L",
    ]);
    const tones = [...root.querySelectorAll(".scout-lines li")].map((li) => li.className);
    expect(tones).toEqual(["good", "good", "danger"]);
    expect(warwickCard.body).toEqual(["Not enough recent jungle games to scout."]);

    // Settled reports are not asked again.
    await advance(15_000);
    expect(scout).toHaveBeenCalledTimes(2);
  });

  it("scouts only the enemy laner for a jungler, labelled as the enemy jungler", async () => {
    fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 450 } } });
    const root = await showGame(redSideJungler());
    expect(scout.mock.calls).toEqual([["Quiet Monk#EUW", "JUNGLE", 420]]);
    expect(cardsOf(root).map((c) => [c.label, c.name])).toEqual([
      ["Enemy jungler", "Quiet Monk#EUW"],
    ]);
  });

  it("asks for the queue 420 when the client's game flow cannot be read", async () => {
    fake.reset();
    await showGame(midGame());
    expect(scout.mock.calls.map((call) => call[2])).toEqual([420, 420]);
  });

  it("scouts the jungler alone when no enemy shares the player's position", async () => {
    const live = midGame();
    playerOf(live, "Shadow Step#NA1").position = "";
    const root = await showGame(live);
    expect(cardsOf(root).map((c) => c.label)).toEqual(["Enemy jungler"]);
  });

  it("leaves out enemies without a tagged Riot ID, from the cards and the premades", async () => {
    const live = midGame();
    playerOf(live, "Shadow Step#NA1").riotId = "Shadow Step";
    const root = await showGame(live);
    expect(cardsOf(root).map((c) => c.name)).toEqual(["Blood Hunter#NA1"]);
    expect(premades).toHaveBeenCalledWith(
      riotIds(live, "CHAOS").filter((id) => id !== "Shadow Step"),
    );
  });

  it("shows premades without cards when the player has no position", async () => {
    const live = midGame();
    for (const player of live.allPlayers) player.position = "";
    const group: PremadeGroup = {
      riotIds: ["mad doctor#na1", "Blood Hunter#NA1", "Shadow Step#NA1"],
      sharedGames: 4,
    };
    const duo: PremadeGroup = { riotIds: ["Fae Sorceress#NA1", "Stranger#XX"], sharedGames: 2 };
    premades.mockResolvedValue([group, duo]);
    const root = await showGame(live);
    expect(scout).not.toHaveBeenCalled();
    expect(cardsOf(root)).toEqual([]);
    expect(root.querySelector(".scout-card .scout-label")?.textContent).toBe("Queuing together");
    expect(premadeLines(root)).toEqual([
      "Dr. Mundo + Warwick + Zed · 3-stack",
      "Lulu + Stranger#XX · duo",
    ]);
    const icons = [...root.querySelectorAll(".premade-icons img")];
    const titles = icons.map((icon) => icon.getAttribute("title"));
    expect(titles).toEqual(["Dr. Mundo", "Warwick", "Zed", "Lulu"]);
  });

  it("asks for premades once per list of enemies, and again after a failed answer", async () => {
    const live = midGame();
    premades.mockResolvedValue(null);
    await showGame(live);
    expect(premades).toHaveBeenCalledTimes(1);
    expect(premades).toHaveBeenLastCalledWith(riotIds(live, "CHAOS"));
    premades.mockResolvedValue([]);
    await advance(5000);
    expect(premades).toHaveBeenCalledTimes(2);
    await advance(5000);
    expect(premades).toHaveBeenCalledTimes(2);

    playerOf(live, "Fae Sorceress#NA1").riotId = "New Support#NA1";
    await advance(5000);
    expect(premades).toHaveBeenCalledTimes(3);
  });

  /** The premade section's text: its label, then each row or the failure. */
  const premadeSection = (root: Element) => {
    const section = [...root.querySelectorAll(".scout-card")].find(
      (card) => card.querySelector(".scout-label")?.textContent === "Queuing together",
    );
    return section ? [...section.children].slice(1).map((e) => e.textContent) : null;
  };
  const mundoAndZed: PremadeGroup = {
    riotIds: ["mad doctor#na1", "Shadow Step#NA1"],
    sharedGames: 3,
  };
  const keepsTrying = "Could not reach the statistics service. Brindleway keeps trying.";

  it.each<[string, Awaited<ReturnType<typeof fetchPremades>>, string[] | null]>([
    ["down", statsUnreachable, [keepsTrying]],
    ["empty", null, null],
    ["without groups", [], null],
    ["ok", [mundoAndZed], ["Dr. Mundo + Zed · duo"]],
  ])("with the service %s the premade section says so", async (_name, answer, shown) => {
    premades.mockResolvedValue(answer);
    const root = await showGame(midGame());
    expect(premadeSection(root)).toEqual(shown);
    // The cards stand as they would without the premades.
    expect(cardsOf(root)).toHaveLength(2);
  });

  it("keeps the premade failure while it asks again, and shows the groups once they come", async () => {
    const live = midGame();
    for (const player of live.allPlayers) player.position = "";
    premades.mockResolvedValue(statsUnreachable);
    const root = await showGame(live);
    // No card to show, the failure still does.
    expect(premadeSection(root)).toEqual([keepsTrying]);
    await advance(5000);
    expect(premades).toHaveBeenCalledTimes(2);
    expect(premadeSection(root)).toEqual([keepsTrying]);
    premades.mockResolvedValue([mundoAndZed]);
    await advance(5000);
    expect(premades).toHaveBeenCalledTimes(3);
    expect(premadeSection(root)).toEqual(["Dr. Mundo + Zed · duo"]);
  });

  it("ends the wait of a failed report with the failure, and asks again at each poll", async () => {
    scout.mockResolvedValue(failed);
    const root = await showGame(midGame());
    expect(scout).toHaveBeenCalledTimes(2);
    const down = ["Could not reach the statistics service. Brindleway keeps trying."];
    expect(cardsOf(root).map((c) => c.body)).toEqual([down, down]);
    await advance(5000);
    expect(scout).toHaveBeenCalledTimes(4);
    expect(cardsOf(root).map((c) => c.body)).toEqual([down, down]);
    scout.mockResolvedValue(ok(report()));
    await emitEvent("purchase");
    expect(scout).toHaveBeenCalledTimes(6);
    expect(root.querySelectorAll(".scout-lines")).toHaveLength(2);
  });

  it("clears when the snapshot fails, and asks everything afresh in the next game", async () => {
    const live = midGame();
    const root = await showGame(live);
    expect(scout).toHaveBeenCalledTimes(2);
    expect(premades).toHaveBeenCalledTimes(1);

    fake.scriptLive({ error: "No game running" });
    await advance(5000);
    expect(root.innerHTML).toBe("");

    fake.scriptLive({ value: live });
    await advance(5000);
    expect(scout).toHaveBeenCalledTimes(4);
    expect(premades).toHaveBeenCalledTimes(2);
    expect(cardsOf(root)).toHaveLength(2);
  });

  it("drops a premade answer that arrives after the game ended", async () => {
    const late = deferred<PremadeGroup[] | null | undefined>();
    premades.mockReturnValue(late.promise);
    const live = midGame();
    for (const player of live.allPlayers) player.position = "";
    const root = await showGame(live);
    fake.scriptLive({ error: "No game running" });
    await advance(5000);
    late.resolve([{ riotIds: ["Shadow Step#NA1", "Blood Hunter#NA1"], sharedGames: 3 }]);
    await advance();
    expect(root.innerHTML).toBe("");
  });

  it("shows the settled answer of a player who stops being a target and comes back", async () => {
    scout.mockResolvedValue(ok(report({ earlyDeathGames: 0 })));
    const live = midGame();
    const root = await showGame(live);
    const zed = playerOf(live, "Shadow Step#NA1");
    zed.position = "";
    await advance(5000);
    expect(cardsOf(root).map((c) => c.name)).toEqual(["Blood Hunter#NA1"]);
    zed.position = "MIDDLE";
    await advance(5000);
    expect(scout).toHaveBeenCalledTimes(2);
    expect(cardsOf(root)[0].body[0]).toContain("Never died before 8:00 in recent games");
  });

  it("renders names from outside as text", async () => {
    const live = midGame();
    playerOf(live, "Shadow Step#NA1").riotId = "<img src=x onerror=alert(1)>#NA1";
    const root = await showGame(live);
    expect(cardsOf(root)[0].name).toBe("<img src=x onerror=alert(1)>#NA1");
    expect(root.querySelectorAll("img[src=x]")).toHaveLength(0);
  });

  it("says in one line under its header that the static data is missing", async () => {
    fake.scriptLive({ value: midGame() });
    const root = mountPage(<ScoutPage />);
    failStaticData("no connection to Riot's servers. Check your internet connection.");
    await advance(1000);
    expect(root.querySelector(".overlay-header")?.textContent).toBe("BRINDLEWAYScouting");
    const line = root.querySelector(".overlay-line")!;
    expect(line.textContent).toBe("Can't load Riot's game data. Retrying…");
    expect(line.getAttribute("title")).toMatch(/^Why: no connection to Riot's servers/);
    expect(root.querySelectorAll(".scout-card")).toHaveLength(0);
  });

  it("reads no game and shows nothing before the static data is loaded", async () => {
    fake.scriptLive({ value: midGame() });
    const root = mountPage(<ScoutPage />);
    await advance(10_000);
    expect(fake.calls("live_game_data")).toEqual([]);
    expect(root.innerHTML).toBe("");
  });
});

describe("ScoutPage's window", () => {
  // The panel is as tall as its cards: a header and 70 px a card.
  const panelHeight = (panel: Element) => 40 + 70 * panel.querySelectorAll(".scout-card").length;
  let observers: { callback: () => void; observed: Element[] }[] = [];
  class ContentObserver {
    private readonly entry: { callback: () => void; observed: Element[] };
    constructor(callback: () => void) {
      this.entry = { callback, observed: [] };
      observers.push(this.entry);
    }
    observe(element: Element) {
      this.entry.observed.push(element);
    }
    disconnect() {
      this.entry.observed = [];
    }
    unobserve() {}
  }
  const heights = () =>
    fake.windowCalls
      .filter((c) => c.op === "set_size")
      .map((c) => (c.args.value as { height: number }).height);
  const panel = (root: Element) => root.querySelector<HTMLElement>(".scout-panel");

  beforeEach(() => {
    observers = [];
    vi.stubGlobal("ResizeObserver", ContentObserver);
    vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) =>
      setTimeout(() => frame(0), 16),
    );
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      return { height: panelHeight(this), width: 300 } as DOMRect;
    });
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("hides the panel while its window grows to the premade groups that came after the cards", async () => {
    const late = deferred<PremadeGroup[] | null>();
    premades.mockReturnValue(late.promise);
    const root = await showGame(midGame());
    await advance(40);
    expect(heights()).toEqual([180]);
    expect(panel(root)?.style.visibility).toBe("visible");

    late.resolve([{ riotIds: ["Blood Hunter#NA1", "Shadow Step#NA1"], sharedGames: 3 }]);
    await advance();
    // The content has grown below the window's bottom: the page hears of it as the layout does.
    for (const o of observers) if (o.observed.length) act(() => o.callback());
    await advance();
    expect(heights()).toEqual([180, 250]);
    expect(panel(root)?.style.visibility).toBe("hidden");
    await advance(40);
    expect(panel(root)?.style.visibility).toBe("visible");
  });
});
