import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ComponentChild } from "preact";
import { act } from "preact/test-utils";
import { useShownValue, type OfferView } from "../../../src/shared/ui/shownWork";
import { HudPage } from "../../../src/overlay/hudPage";
import { LanesPage } from "../../../src/overlay/lanesPage";
import { MinimapPage } from "../../../src/overlay/minimapPage";
import { OverlayPage } from "../../../src/overlay/overlayPage";
import { ScoutPage } from "../../../src/overlay/scoutPage";
import { LiveBuildPanelCard } from "../../../src/main/gameTab";
import type { LiveGameData } from "../../../src/shared/game/liveGame";
import { defaultStatsUrl } from "../../../src/shared/host/statsAddress";
import { fake } from "../../fakeHost";
import { renderHook } from "../../renderHook";
import {
  benchmarks,
  championDetail,
  fixtureData,
  midGame,
  slotOptions,
  withItems,
} from "../../fixtures/advisorFixtures";
import { fetchRoutes, type FetchAnswer } from "../../support/fetchRoutes";
import {
  advance,
  mountPage,
  provideStaticData,
  resetOverlayPage,
  storeSetting,
} from "../../support/overlayPage";
import { stubErrorReports } from "../../support/errorReports";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));
// The benchmarks are kept for the page's life: every run is answered the same, without a request.
vi.mock("../../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../../src/shared/stats/statsApi")>()),
  fetchBenchmarks: () => Promise.resolve(benchmarks()),
}));
vi.mock("../../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../../support/overlayPage")).useStaticDataStub,
}));

/** Shows or hides the page as the web view does when its window is mapped or unmapped. */
function setShown(shown: boolean) {
  Object.defineProperty(document, "visibilityState", {
    configurable: true,
    get: () => (shown ? "visible" : "hidden"),
  });
  act(() => void document.dispatchEvent(new Event("visibilitychange")));
}

class StillObserver {
  observe() {}
  disconnect() {}
  unobserve() {}
}

// The statistics caches live as long as the page: every run starts an hour after the one
// before, so nothing it fetches was cached by another.
let clock = Date.UTC(2025, 0, 1);

beforeEach(() => {
  vi.useFakeTimers();
  clock += 3_600_000;
  vi.setSystemTime(clock);
  fake.reset();
  resetOverlayPage();
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete (document as { visibilityState?: unknown }).visibilityState;
});

describe("useShownValue", () => {
  const reports = stubErrorReports();
  // Each step: whether the page is shown, then an offer (inputs and the value it computes) or
  // none; then the value held. Then the computations run and the errors reported, in order.
  type Step = { shown: boolean; offer?: [readonly unknown[], string | Error]; held: string };
  const a = {};
  const b = {};
  const cases: [string, Step[], number, string[]][] = [
    [
      "shown: computes each new offer, none for inputs alike to the last",
      [
        { shown: true, offer: [[a, 1], "one"], held: "one" },
        { shown: true, offer: [[a, 1], "again"], held: "one" },
        { shown: true, offer: [[b, 1], "two"], held: "two" },
        { shown: true, offer: [[b], "three"], held: "three" },
      ],
      3,
      [],
    ],
    [
      "hidden: computes nothing; shown, computes the latest offer at once",
      [
        { shown: true, offer: [[a], "one"], held: "one" },
        { shown: false, offer: [[b], "two"], held: "one" },
        { shown: false, offer: [[a], "three"], held: "one" },
        { shown: true, held: "three" },
        { shown: false, held: "three" },
        { shown: true, held: "three" },
      ],
      2,
      [],
    ],
    [
      "hidden then shown with nothing offered computes nothing",
      [
        { shown: false, held: "initial" },
        { shown: true, held: "initial" },
      ],
      0,
      [],
    ],
    [
      "a computation that throws holds the failed value and is reported, shown or when shown",
      [
        { shown: true, offer: [[a], "one"], held: "one" },
        { shown: true, offer: [[b], new Error("no view while shown")], held: "failed" },
        { shown: true, offer: [[a], "two"], held: "two" },
        { shown: false, offer: [[b], new Error("no view once shown")], held: "two" },
        { shown: true, held: "failed" },
      ],
      4,
      ["no view while shown", "no view once shown"],
    ],
  ];
  it.each(cases)("%s", (_name, steps, computations, reported) => {
    let runs = 0;
    const hook = renderHook(() => useShownValue<string>("initial", "failed"), {});
    for (const step of steps) {
      if ((document.visibilityState !== "hidden") !== step.shown) setShown(step.shown);
      if (step.offer) {
        const [inputs, result] = step.offer;
        const offer: OfferView<string> = hook.current[1];
        act(() =>
          offer(inputs, () => {
            runs += 1;
            if (result instanceof Error) throw result;
            return result;
          }),
        );
      }
      expect(hook.current[0]).toBe(step.held);
    }
    expect(runs).toBe(computations);
    expect(reports()).toEqual(
      reported.map((message) => expect.objectContaining({ window: "main", message })),
    );
    expect(reports().every((report) => report.stack?.includes(report.message))).toBe(true);
    hook.unmount();
  });
});

// The pages, in a game that moves on every second: each is run always shown and, from the same
// start, hidden for a stretch. While hidden it polls and asks for the same as the shown one but
// draws nothing new; the frame it draws when shown is the shown one's of that moment.
const data = fixtureData();
const zed = "Shadow Step#NA1";
const ahri = "/api/champions/103";

/** The game at second `s`: the clock and the scores move, Zed finishes items, an inhibitor falls. */
function gameAt(s: number): LiveGameData {
  const items = s < 7 ? [3142, 3158] : s < 9 ? [3142, 3158, 3071] : [3142, 3158, 3071, 3135];
  const live = withItems(midGame(), zed, items);
  live.gameData.gameTime += s;
  live.activePlayer.currentGold = 400 + 150 * s;
  for (const player of live.allPlayers) {
    player.level = Math.min(18, player.level + s);
    player.scores.creepScore += 7 * s;
  }
  live.activePlayer.level = live.allPlayers[0].level;
  if (s >= 8) {
    const events = live.events?.Events ?? [];
    const fall = { EventName: "InhibKilled", EventTime: 1218, InhibKilled: "Barracks_T2_C1" };
    live.events = { Events: [...events, fall] };
  }
  return live;
}

function serveGame() {
  const table: Record<string, FetchAnswer> = {};
  const stats: [string, unknown][] = [
    [`${ahri}?position=MIDDLE`, championDetail()],
    [`${ahri}/slot?slot=2&mode=general&position=MIDDLE`, slotOptions()],
    [`${ahri}/slot?slot=1&mode=general&position=MIDDLE`, slotOptions()],
  ];
  for (const [path, body] of stats) table[defaultStatsUrl + path] = { status: 200, body };
  const served = fetchRoutes(table);
  vi.stubGlobal("fetch", vi.fn(served.fetch));
  fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 420 } } });
  return served;
}

interface Run {
  /** The page's markup after each second's poll, and right after it was shown again. */
  frames: string[];
  shownAgain: string | null;
  /** What it asked for: the host's commands and the statistics service's paths. */
  asked: string[];
}

/** Runs `page` for `seconds`, hidden from `hideAt` until it is shown right after `showAt`. */
async function runPage(
  page: () => ComponentChild,
  seconds: number,
  hidden?: [hideAt: number, showAt: number],
): Promise<Run> {
  fake.reset();
  clock += 3_600_000;
  vi.setSystemTime(clock);
  vi.stubGlobal("ResizeObserver", StillObserver);
  const served = serveGame();
  setShown(true);
  fake.scriptLive({ value: gameAt(0) });
  const root = mountPage(page());
  provideStaticData(data);
  const run: Run = { frames: [], shownAgain: null, asked: [] };
  for (let s = 0; s < seconds; s++) {
    if (hidden && s === hidden[0]) setShown(false);
    fake.scriptLive({ value: gameAt(s) });
    await advance(s === 0 ? 0 : 1000);
    run.frames.push(root.innerHTML);
    if (hidden && s === hidden[1]) {
      setShown(true);
      await Promise.resolve();
      act(() => undefined);
      run.shownAgain = root.innerHTML;
    }
  }
  run.asked = [
    ...fake.invocations.map((call) => call.command),
    ...served.urls.map((url) => url.replace(defaultStatsUrl, "")),
  ];
  resetOverlayPage();
  return run;
}

// Each page, how it is set up, and a text that its frame after the stretch shows.
const pages: [string, () => ComponentChild, () => void, string][] = [
  [
    "the build panel",
    () => <OverlayPage />,
    () => {
      fake.setLabel("overlay");
      // A screen tall enough for the whole panel, which the layout below makes 480 px.
      vi.spyOn(window.screen, "height", "get").mockReturnValue(1440);
    },
    "Zed finished",
  ],
  ["the lanes", () => <LanesPage />, () => fake.setLabel("lanes"), "chip-totals"],
  [
    "the minimap",
    () => <MinimapPage />,
    () => {
      fake.setLabel("minimap");
      storeSetting("overlay.jungleTimers", true);
      storeSetting("overlay.inhibTimers", true);
    },
    "mm-timer inhib",
  ],
  [
    "the HUD",
    () => <HudPage />,
    () => {
      fake.setLabel("hud");
      storeSetting("overlay.skillPrompt", true);
      storeSetting("overlay.liveStats", true);
    },
    "CS/min",
  ],
  ["the scouting", () => <ScoutPage />, () => fake.setLabel("scout"), "Shadow Step#NA1"],
  [
    "the Game tab's build panel",
    () => <LiveBuildPanelCard data={data} />,
    () => undefined,
    "Zed finished",
  ],
];

describe("a hidden page", () => {
  beforeEach(() => {
    vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) =>
      setTimeout(() => frame(0), 16),
    );
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      height: 480,
    } as DOMRect);
  });

  it.each(pages)(
    "%s polls and asks as when shown, draws nothing new, and shows what it would have shown",
    async (name, page, setUp, mark) => {
      setUp();
      const shown = await runPage(page, 12);
      setUp();
      const hidden = await runPage(page, 12, [7, 10]);
      // The game moved on while hidden (the scouting's cards stay as they were).
      if (name !== "the scouting") expect(shown.frames[10]).not.toBe(shown.frames[6]);
      expect(hidden.frames.slice(7, 11)).toEqual(Array(4).fill(hidden.frames[6]));
      expect(hidden.shownAgain).toBe(shown.frames[10]);
      expect(hidden.shownAgain).toContain(mark);
      expect(hidden.frames[11]).toBe(shown.frames[11]);
      expect(hidden.asked).toEqual(shown.asked);
    },
  );
});
