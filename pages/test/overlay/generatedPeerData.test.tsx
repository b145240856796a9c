// Generated odd replies of the live game, the statistics service and storage, through the models
// and the pages of the five overlay windows (build panel, HUD, lanes, scouting, minimap): nothing
// throws out of a boundary, and nothing on screen, text or attributes, reads "NaN", "undefined",
// "Infinity", "[object Object]" or a number in exponent form.
import fc from "fast-check";
import type { ComponentChild } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildPanelData, panelBasis } from "../../src/advisor/panelData";
import { laneBoard } from "../../src/advisor/laneBoard";
import { championOf } from "../../src/shared/game/champions";
import { liveStatRows, ratioTone } from "../../src/advisor/spikeWatch";
import { BuildPanel } from "../../src/advisor/buildPanel";
import { averageTooltip, formatStatValue } from "../../src/overlay/hudModel";
import { HudPage } from "../../src/overlay/hudPage";
import { laneSides, leadArrow } from "../../src/overlay/lanesModel";
import { LanesPage } from "../../src/overlay/lanesPage";
import {
  campTimers,
  inhibitorTimers,
  minimapGame,
  pathMarkers,
  pathSteps,
  routePoints,
  separateLabels,
} from "../../src/overlay/minimapModel";
import { MinimapPage } from "../../src/overlay/minimapPage";
import { OverlayPage } from "../../src/overlay/overlayPage";
import {
  premadeCandidates,
  premadeRows,
  scoutReportLines,
  scoutTargets,
} from "../../src/overlay/scoutModel";
import { ScoutPage } from "../../src/overlay/scoutPage";
import { defaultLaneAlignment } from "../../src/shared/game/alignment";
import { Boundary } from "../../src/shared/ui/errorBoundary";
import { findActivePlayer, readLiveGame, type LiveGameData } from "../../src/shared/game/liveGame";
import { formatCount } from "../../src/shared/ui/numberFormats";
import { defaultOverlayLayout } from "../../src/shared/game/overlayLayout";
import { isRecord } from "../../src/shared/basics/records";
import {
  fetchBenchmarks,
  fetchChampionDetail,
  fetchJunglePath,
  fetchPremades,
  fetchScoutReport,
  fetchSlotOptions,
} from "../../src/shared/stats/statsApi";
import { isUnreachable, statsCacheMs } from "../../src/shared/stats/statsRequest";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import { fake } from "../fakeHost";
import {
  benchmarks,
  championDetail,
  fixtureData,
  gameStart,
  midGame,
  redSideJungler,
  slotOptions,
} from "../fixtures/advisorFixtures";
import { garbageIn, generatedRuns, hostile, hostileSnapshot } from "../support/hostile";
import { advance, mountPage, provideStaticData, resetOverlayPage } from "../support/overlayPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../src/shared/stats/statsApi")>();
  // The benchmarks are kept for the page's life: each call asks under a champion key of its own,
  // so that every case reads its own generated answer.
  let asked = 0;
  return {
    ...real,
    fetchBenchmarks: (_key: number, position: string, queue: number) =>
      real.fetchBenchmarks(++asked, position, queue),
  };
});

// ----- The real shapes of the replies ------------------------------------------------------------

/** The red side's jungler at 1:40, a blue inhibitor down: the minimap draws timers and a path. */
function earlyJungler() {
  const live = gameStart(redSideJungler(), 100);
  live.events = {
    Events: [
      { EventName: "GameStart", EventTime: 0.03 },
      { EventName: "InhibKilled", EventTime: 40, InhibKilled: "Barracks_T1_C1" },
      { EventName: "InhibRespawned", EventTime: 60, InhibRespawned: "Barracks_T1_L1" },
    ],
  };
  return live;
}

/** Snapshots that keep the player's own identity (Riot ID, champion, team) and the map, so that
 * most cases reach what each overlay draws for the player; everything else is generated. */
function playerSnapshot(sample: LiveGameData): fc.Arbitrary<unknown> {
  const me = findActivePlayer(sample)!;
  const { riotId, championName, team } = me;
  const others = sample.allPlayers.filter((player) => player !== me);
  return fc.tuple(hostile(sample), hostile(me), hostile(others)).map(([raw, own, rest]) => {
    const snapshot = isRecord(raw) ? raw : {};
    return {
      ...snapshot,
      activePlayer: { ...(isRecord(snapshot.activePlayer) ? snapshot.activePlayer : {}), riotId },
      allPlayers: [
        { ...(isRecord(own) ? own : {}), riotId, championName, team },
        ...(Array.isArray(rest) ? rest : []),
      ],
      gameData: { ...(isRecord(snapshot.gameData) ? snapshot.gameData : {}), mapNumber: 11 },
    };
  });
}

const samples = [midGame(), gameStart(midGame(), 15), earlyJungler()];
const snapshots = fc.oneof(...samples.flatMap((s) => [hostileSnapshot(s), playerSnapshot(s)]));

/** A generated answer, or now and then the sound one, so that a page is drawn from a generated
 * game with figures to show. */
const orSound = (sample: unknown) => fc.oneof(hostile(sample), fc.constant(sample));

/** Snapshots as the pages read them; null where the door refuses one. */
const readSnapshots = snapshots.map((raw) => {
  try {
    return readLiveGame(raw);
  } catch {
    return null;
  }
});

const scoutReport = {
  games: 10,
  wins: 6,
  position: "JUNGLE",
  avgCs10: 58.6,
  earlyDeathGames: 5,
  firstBloodGames: 4,
  startSide: { top: 7, bot: 3 },
  gankShare: { top: 0.3, mid: null, bot: 0.45 },
  roamsPerGame: 0.8,
  roamTargets: { top: 0.2, mid: 0, bot: 0.5 },
};
const scoutReports = fc.oneof(
  hostile(scoutReport),
  hostile({ ...scoutReport, position: "MIDDLE" }),
  hostile({ ...scoutReport, position: "UTILITY" }),
);
const premades = {
  groups: [
    { riotIds: ["Shadow Step#NA1", "blood hunter#na1"], sharedGames: 6 },
    { riotIds: ["Mad Doctor#NA1", "Fae Sorceress#NA1", "Someone Else#KR1"], sharedGames: 3 },
  ],
};
const junglePath = { steps: ["red", "krugs", "enemy:raptors", "scuttleBot"], games: 120 };

/** A stored setting's text: the JSON of a generated value, or any short text. */
const stored = (sample: unknown) =>
  fc.oneof(
    hostile(sample).map((value) => JSON.stringify(value) ?? "null"),
    fc.string({ maxLength: 6 }),
  );

/** The overlay windows' settings as storage may hold them. */
const overlaySettings = fc.record(
  {
    overlayLayout: stored(defaultOverlayLayout),
    laneAlignment: stored(defaultLaneAlignment),
    overlayPreview: stored(true),
    lanesPreview: fc.constantFrom("on", "off", "", "{}"),
    "overlay.liveStats": stored(true),
    "overlay.skillPrompt": stored(true),
    "overlay.jungleTimers": stored(true),
    "overlay.junglePath": stored(true),
    "overlay.inhibTimers": stored(true),
    buildTab: fc.constantFrom("general", "vs", "otp", "", "x", "__proto__"),
    focusEnemy: fc.constantFrom("", "Zed", "Warwick", "x", "constructor"),
    spikeAlerts: fc.constantFrom("on", "off", "1"),
  },
  { requiredKeys: [] },
);

// ----- Running the cases -----------------------------------------------------------------------

const data = fixtureData();

const check = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => void) =>
  fc.assert(fc.property(arbitrary, property), generatedRuns);
const checkAsync = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => Promise<void>) =>
  fc.assert(fc.asyncProperty(arbitrary, property), generatedRuns);

/** The static data's names that hold a garbage word, such as the item "Infinity Edge": the CDN's
 * sound text, taken out of the markup before it is read. */
const soundNames = Object.values(data.items)
  .map((item) => item.name)
  .filter((name) => garbageIn(name) !== null);
const garbage = (html: string | null | undefined) =>
  garbageIn(soundNames.reduce((text, name) => text.replaceAll(name, ""), html ?? ""));

const clean = (text: string | null | undefined) => expect(garbage(text)).toBeNull();

/**
 * Serves the statistics service for the next case: a path, its query left off, is answered with
 * its generated value; a path ending in "/" answers every path below it. Each case asks afresh,
 * past the answer caches.
 */
function serve(answers: Record<string, unknown>): void {
  const base = statsBaseUrl();
  const answer = async (input: RequestInfo | URL) => {
    const path = String(input).slice(base.length).split("?")[0];
    const key = Object.keys(answers).find((k) =>
      k.endsWith("/") ? path.startsWith(k) : k === path,
    );
    if (key === undefined) return new Response("not found", { status: 404 });
    return new Response(JSON.stringify(answers[key]) ?? "null", { status: 200 });
  };
  vi.stubGlobal("fetch", vi.fn(answer));
  vi.setSystemTime(Date.now() + statsCacheMs + 1);
}

/** Stores the settings of a case, every other one cleared. */
function storeSettings(settings: Record<string, string>): void {
  localStorage.clear();
  for (const [key, text] of Object.entries(settings)) localStorage.setItem(key, text);
}

/** Mounts an overlay page inside its boundary as its entry does, lets its polls and answers
 * arrive, and fails on garbage or on the boundary's error text. */
async function renderClean(page: ComponentChild): Promise<void> {
  const root = mountPage(
    <Boundary what="the page" look="line">
      {page}
    </Boundary>,
  );
  try {
    await advance();
    provideStaticData(data);
    for (let i = 0; i < 3; i++) await advance();
    // Past the first polls of every page (the HUD's statistics come every 3 s), and the answers.
    for (let i = 0; i < 3; i++) await advance(1_000);
    await advance();
    clean(root.innerHTML);
    expect(root.querySelector(".boundary-error")).toBeNull();
  } finally {
    resetOverlayPage();
  }
}

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  resetOverlayPage();
  // A throw inside a page is logged by Preact; the property reads the page instead.
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// A few hundred generated cases each take some seconds on a busy machine.
const generatedTimeout = { timeout: 180_000 };

// ----- Models ----------------------------------------------------------------------------------

describe("overlay models over generated replies", generatedTimeout, () => {
  it("builds the panel of any snapshot and statistics, and draws it clean", async () => {
    const replies = fc.tuple(readSnapshots, hostile(slotOptions()), hostile(championDetail()));
    await checkAsync(replies, async ([live, slot, detail]) => {
      serve({ "/api/champions/103/slot": slot, "/api/champions/103": detail });
      if (live === null) return;
      const user = findActivePlayer(live);
      const champion = user ? championOf(user, data) : undefined;
      if (!user || !champion) return;
      for (const tab of ["general", "vs", "otp"]) {
        const basis = panelBasis(live, data, user, champion, "Zed");
        const slot = await fetchSlotOptions(103, { slot: basis.slot, mode: "general" });
        const detail = await fetchChampionDetail(103);
        const stats = {
          slot: isUnreachable(slot) ? null : slot,
          detail: isUnreachable(detail) ? null : detail,
          unreachable: isUnreachable(slot) || isUnreachable(detail),
        };
        const panel = buildPanelData(live, data, basis, tab, stats, []);
        const root = mountPage(<BuildPanel panel={panel} data={data} newPick={null} />);
        clean(root.innerHTML);
        resetOverlayPage();
      }
    });
  });

  it("writes the HUD's rows of any snapshot against any benchmarks", async () => {
    await checkAsync(fc.tuple(readSnapshots, hostile(benchmarks())), async ([live, bench]) => {
      serve({ "/api/benchmarks/": bench });
      const read = await fetchBenchmarks(103, "MIDDLE", 420);
      const user = live && findActivePlayer(live);
      if (!user || !read || isUnreachable(read)) return;
      for (const row of liveStatRows(user.scores, live.gameData.gameTime, read)) {
        clean(`${formatStatValue(row)} ${row.label} ${averageTooltip(row)}`);
        expect(["ahead", "behind", "even"]).toContain(ratioTone(row.ratio));
      }
    });
  });

  it("words the lanes of any snapshot, either side on the left", () => {
    check(fc.tuple(readSnapshots, fc.boolean()), ([live, swap]) => {
      if (live === null) return;
      const board = laneBoard(live, data, findActivePlayer(live)?.team ?? "ORDER");
      const { sign, left, right } = laneSides(board, swap);
      clean(`${formatCount(left)} ${leadArrow(left, right)} ${formatCount(right)}`);
      for (const lane of board.lanes) {
        for (const value of [sign * lane.goldDiff, sign * lane.csDiff]) {
          clean(`${leadArrow(value, 0)} ${formatCount(Math.abs(value))}`);
        }
      }
    });
  });

  it("picks whom to scout in any snapshot and words any report and premades", async () => {
    const replies = fc.tuple(readSnapshots, scoutReports, hostile(premades));
    await checkAsync(replies, async ([live, report, groups]) => {
      serve({ "/api/scout": report, "/api/premades": groups });
      const result = await fetchScoutReport("Shadow Step#NA1", "MIDDLE", 420);
      if (result.status === "ok") {
        const { lines, tip } = scoutReportLines(result.report);
        for (const line of lines) clean(line.text);
        clean(tip);
      }
      if (live === null) return;
      for (const target of scoutTargets(live, data)) clean(`${target.name} ${target.championId}`);
      const enemies = premadeCandidates(live);
      const answer = await fetchPremades(enemies.map((p) => p.riotId ?? ""));
      if (!Array.isArray(answer)) return;
      for (const row of premadeRows(answer, enemies, data)) clean(row.champions.join(" + "));
    });
  });

  it("times the camps and inhibitors of any snapshot and places any jungle path", async () => {
    await checkAsync(fc.tuple(readSnapshots, hostile(junglePath)), async ([live, path]) => {
      serve({ "/api/jungle-path/": path });
      const steps = pathSteps(await fetchJunglePath(64)) ?? [];
      const game = live && minimapGame(live, data);
      if (!game) return;
      const labels = [
        ...campTimers(game.gameTime),
        ...inhibitorTimers(game.events, game.gameTime, game.myTeam),
      ];
      for (const label of separateLabels(labels, 265)) {
        clean(label.text);
        expect(Number.isFinite(label.dx) && Number.isFinite(label.dy)).toBe(true);
      }
      clean(routePoints(pathMarkers(steps, game.myTeam)));
    });
  });
});

// ----- Rendered pages --------------------------------------------------------------------------

describe("overlay pages over generated replies", generatedTimeout, () => {
  /** A game whose first poll sees the sample and the next ones the generated snapshot, so that
   * the alerts compare the two. */
  const game = (raw: unknown) => fake.scriptLive({ value: midGame() }, { value: raw });

  it.each<[string, () => ComponentChild, Record<string, unknown>]>([
    [
      "the build panel",
      OverlayPage,
      { "/api/champions/103/slot": slotOptions(), "/api/champions/103": championDetail() },
    ],
    [
      "the HUD strip",
      HudPage,
      { "/api/benchmarks/": benchmarks(), "/api/champions/103": championDetail() },
    ],
    ["the lane chips", LanesPage, {}],
    ["the minimap", MinimapPage, { "/api/jungle-path/": junglePath }],
  ])("draws %s of any game, statistics and settings", async (_name, Page, answers) => {
    const stats = Object.fromEntries(
      Object.entries(answers).map(([path, body]) => [path, orSound(body)]),
    );
    const replies = fc.record({
      live: snapshots,
      stats: fc.record(stats),
      settings: overlaySettings,
    });
    await checkAsync(replies, async (reply) => {
      storeSettings(reply.settings);
      serve(reply.stats);
      game(reply.live);
      await renderClean(<Page />);
    });
  });

  it("draws the scouting of any game, reports and premades", async () => {
    const replies = fc.record({
      live: snapshots,
      report: fc.oneof(scoutReports, fc.constant(scoutReport)),
      groups: orSound(premades),
      flow: hostile({ gameData: { queue: { id: 440 } } }),
    });
    await checkAsync(replies, async (reply) => {
      fake.route("GET", "/lol-gameflow/v1/session", () => reply.flow);
      serve({ "/api/scout": reply.report, "/api/premades": reply.groups });
      game(reply.live);
      await renderClean(<ScoutPage />);
    });
  });
});
