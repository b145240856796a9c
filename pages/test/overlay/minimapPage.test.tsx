import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake } from "../fakeHost";
import {
  advance,
  deferred,
  emitEvent,
  mountPage,
  provideStaticData,
  resetOverlayPage,
  storeSetting,
} from "../support/overlayPage";
import { aramGame, fixtureData, midGame, redSideJungler } from "../fixtures/advisorFixtures";
import type { LiveEvent, LiveGameData } from "../../src/shared/game/liveGame";
import type { JunglePath } from "../../src/shared/stats/statsTypes";
import { fetchJunglePath } from "../../src/shared/stats/statsApi";
import { defaultStatsUrl } from "../../src/shared/host/statsAddress";
import { fetchRoutes, type FetchAnswer } from "../support/fetchRoutes";
import {
  campTimers,
  chipScale,
  formatCountdown,
  inhibitorTimers,
  chipSize,
  compactFramePx,
  pathStepLabel,
  pathStepPoint,
  separateLabels,
  type MapLabel,
  type PlacedLabel,
} from "../../src/overlay/minimapModel";
import { MinimapPage } from "../../src/overlay/minimapPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/statsApi")>()),
  fetchJunglePath: vi.fn(),
}));

const pathOf = (...steps: string[]): JunglePath => ({ steps, games: 120, share: 0.4 });
const jungler = vi.mocked(fetchJunglePath);

function atTime(live: LiveGameData, gameTime: number, events: LiveEvent[] = []): LiveGameData {
  live.gameData.gameTime = gameTime;
  live.events = { Events: events };
  return live;
}

const kill = (name: string, at: number): LiveEvent => ({
  EventName: "InhibKilled",
  EventTime: at,
  InhibKilled: name,
});
const respawn = (name: string, at: number): LiveEvent => ({
  EventName: "InhibRespawned",
  EventTime: at,
  InhibRespawned: name,
});

/** The screen the page reads its height from (the minimap's size is a share of it). */
function screenOf(height: number) {
  vi.spyOn(window.screen, "height", "get").mockReturnValue(height);
}

beforeEach(() => {
  fake.reset();
  screenOf(1080);
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  resetOverlayPage();
  jungler.mockReset();
  jungler.mockResolvedValue(null);
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Mounts the page over a game (or none) with the static data loaded, and lets it poll. */
async function showGame(live: LiveGameData | null) {
  fake.scriptLive(live ? { value: live } : { error: "No game running" });
  const root = mountPage(<MinimapPage />);
  await advance();
  provideStaticData(fixtureData());
  await advance();
  return root;
}

const texts = (root: Element, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent);
const classesOf = (root: Element, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.className);

/** A length of the element's inline style, in pixels. */
function pixels(element: HTMLElement, property: "width" | "height" | "bottom" | "left" | "right") {
  const value = element.style[property];
  expect(value).toMatch(/px$/);
  return parseFloat(value);
}

/** The drawn polyline's points, as [left, top] pairs. */
function routeOf(root: Element): number[][] {
  const points = root.querySelector(".mm-route polyline")?.getAttribute("points") ?? "";
  return points.split(" ").map((pair) => pair.split(",").map(Number));
}

/** Where a map point should appear, in percent of the frame from its top left corner. */
const expectedPercent = (x: number, y: number) => [(x / 14870) * 100, (1 - y / 14870) * 100];

function expectPoints(actual: number[][], expected: number[][]) {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((point, i) => {
    expect(point[0]).toBeCloseTo(expected[i][0], 6);
    expect(point[1]).toBeCloseTo(expected[i][1], 6);
  });
}

describe("minimap countdowns", () => {
  it.each([
    [28, "0:28"],
    [88, "1:28"],
    [148, "2:28"],
    [300, "5:00"],
    [1, "0:01"],
  ])("formats %d s as %s", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  it.each([
    // game time, buff and camp labels, Scuttle Crab labels, classes of a camp and a crab
    [62, "0:28", "2:28", "mm-timer camp", "mm-timer scuttle"],
    [80, "0:10", "2:10", "mm-timer camp soon", "mm-timer scuttle"],
    [89.5, "0:01", "2:01", "mm-timer camp soon", "mm-timer scuttle"],
    [200, null, "0:10", null, "mm-timer scuttle soon"],
  ])("at %d s: camps %s, crabs %s", (gameTime, camp, crab, campClass, crabClass) => {
    const labels = campTimers(gameTime);
    const camps = labels.filter((l) => !l.id.startsWith("scuttle"));
    const crabs = labels.filter((l) => l.id.startsWith("scuttle"));
    expect(camps.map((l) => l.text)).toEqual(camp ? Array(12).fill(camp) : []);
    expect(crabs.map((l) => l.text)).toEqual([crab, crab]);
    if (campClass) expect(camps.find((l) => l.id === "red-wolves")?.classes).toBe(campClass);
    expect(crabs[0].classes).toBe(crabClass);
  });

  // The chips as drawn in a frame of `side` pixels, with their boxes.
  const boxesOf = (placed: PlacedLabel[], side: number) =>
    placed.map((label) => {
      const [w, h] = chipSize(label.text);
      const x = (label.at[0] / 14870) * side + label.dx;
      const y = (1 - label.at[1] / 14870) * side + label.dy;
      return { id: label.id, left: x - w / 2, right: x + w / 2, top: y - h / 2, bottom: y + h / 2 };
    });
  const overlapping = (placed: PlacedLabel[], side: number) => {
    const boxes = boxesOf(placed, side);
    return boxes.flatMap((a, i) =>
      boxes
        .slice(i + 1)
        .filter((b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        .map((b) => `${a.id}/${b.id}`),
    );
  };

  it.each([
    ["1080p, the default size", 0.245 * 1080],
    ["1080p, the smallest size", 0.12 * 1080],
    ["1440p, the default size", 0.245 * 1440],
  ])("nudges apart the camp chips that would overlap at 70 s (%s)", (_name, side) => {
    const labels = campTimers(70);
    expect(overlapping(separateLabels(labels, side), side)).toEqual([]);
    // Drawn where they stand, Blue and Gromp of each side would cover each other.
    const unmoved = labels.map((label) => ({ ...label, dx: 0, dy: 0 }));
    if (side > 200) expect(overlapping(unmoved, side)).toContain("blue-blue/blue-gromp");
  });

  it("leaves chips that do not overlap where they stand, and splits two on one spot", () => {
    const label = (id: string, x: number, y: number): MapLabel => ({
      id,
      text: "0:20",
      at: [x, y],
      classes: "",
    });
    const far = [label("a", 1000, 1000), label("b", 9000, 9000)];
    const placed = separateLabels([...far, label("c", 5000, 5000), label("d", 5000, 5000)], 300);
    expect(placed.slice(0, 2).map((l) => [l.dx, l.dy])).toEqual([
      [0, 0],
      [0, 0],
    ]);
    expect(placed[2].dx + placed[3].dx).toBeCloseTo(0, 6);
    expect(overlapping(placed, 300)).toEqual([]);
  });

  // How much of the default minimap the chips cover at 62 s, when every camp still counts down.
  it.each([
    // screen height, frame, chips drawn
    [720, 176.4, 6],
    [768, 188.16, 6],
    [900, 220.5, 6],
    [1080, 264.6, 14],
    [1440, 352.8, 14],
  ])("on a screen %d px high a %d px minimap stays readable", (height, frame, count) => {
    const side = 0.245 * height;
    expect(side).toBeCloseTo(frame, 6);
    const scale = chipScale(side);
    const labels = campTimers(62, side < compactFramePx);
    expect(labels).toHaveLength(count);
    // Only the buffs and the crabs on a small frame: the other camps spawn with the buffs.
    if (count === 6) expect(labels.every((l) => !/ camp\b/.test(l.classes))).toBe(true);
    const area = labels.reduce(
      (sum, l) => sum + chipSize(l.text, scale).reduce((w, h) => w * h),
      0,
    );
    expect(area / (side * side)).toBeLessThan(0.15);
    expect(chipSize("0:28", scale)[1]).toBeGreaterThanOrEqual(14.4); // 8.8 px figures at least
  });

  it("drops every camp label once its first spawn is reached", () => {
    expect(campTimers(90).map((l) => l.id)).toEqual(["scuttle-top", "scuttle-bot"]);
    expect(campTimers(210)).toEqual([]);
  });

  it("marks the buffs and puts the red side's camps at the mirrored spots", () => {
    const labels = campTimers(0);
    expect(labels.find((l) => l.id === "blue-red")).toMatchObject({
      at: [7762, 4011],
      classes: "mm-timer buff",
    });
    expect(labels.find((l) => l.id === "red-krugs")?.at).toEqual([6476, 12229]);
  });

  it.each([
    ["one kill, 50 s later", [kill("Barracks_T2_C1", 600)], 650, ["4:10"]],
    ["respawned on time", [kill("Barracks_T2_C1", 600)], 900, []],
    [
      "a respawn event removes it at once",
      [kill("Barracks_T2_C1", 600), respawn("Barracks_T2_C1", 700)],
      700,
      [],
    ],
    [
      "killed again after a respawn: timed from the new kill",
      [kill("Barracks_T2_C1", 600), respawn("Barracks_T2_C1", 900), kill("Barracks_T2_C1", 1000)],
      1050,
      ["4:10"],
    ],
    [
      "events out of order are taken by time",
      [kill("Barracks_T2_C1", 1000), respawn("Barracks_T2_C1", 900), kill("Barracks_T2_C1", 600)],
      1050,
      ["4:10"],
    ],
    ["an unknown structure is ignored", [kill("Barracks_T3_X1", 600)], 650, []],
    ["ceil of a fraction of a second", [kill("Barracks_T1_L1", 600.5)], 900, ["0:01"]],
  ])("inhibitor timer: %s", (_name, events, gameTime, expected) => {
    expect(inhibitorTimers(events, gameTime, 100).map((l) => l.text)).toEqual(expected);
  });

  it("keeps each inhibitor's first place when it is killed again, and colours by team", () => {
    const events = [
      kill("Barracks_T1_C1", 600),
      kill("Barracks_T2_L1", 650),
      kill("Barracks_T1_C1", 700),
    ];
    const labels = inhibitorTimers(events, 700, 200);
    expect(labels.map((l) => [l.id, l.text, l.classes])).toEqual([
      ["inhib-Barracks_T1_C1", "5:00", "mm-timer inhib enemy"],
      ["inhib-Barracks_T2_L1", "4:10", "mm-timer inhib ally"],
    ]);
  });
});

describe("jungle path steps", () => {
  it.each([
    ["red", 100, [7762, 4011]],
    ["enemy:raptors", 100, [7809, 9545]],
    ["scuttleTop", 100, [4400, 9640]],
    ["red", 200, [7108, 10859]],
    ["enemy:raptors", 200, [7061, 5325]],
    ["scuttleTop", 200, [10470, 5230]],
    ["baron", 100, null],
    ["enemy:", 100, null],
  ] as const)("%s for team %d lies at %j", (step, team, point) => {
    expect(pathStepPoint(step, team)).toEqual(point);
  });

  it.each([
    ["scuttleTop", "Scuttle (top)"],
    ["scuttleBot", "Scuttle (bot)"],
    ["krugs", "Krugs"],
    ["enemy:raptors", "Enemy Raptors"],
    ["baron", "baron"],
    ["enemy:baron", "Enemy baron"],
  ])("%s is labelled %s", (step, label) => {
    expect(pathStepLabel(step)).toBe(label);
  });
});

describe("MinimapPage", () => {
  it("draws twelve camp and two crab timers for a mid laner at 62 s, without a route", async () => {
    const root = await showGame(atTime(midGame(), 62));
    expect(texts(root, ".mm-timer")).toEqual([...Array(12).fill("0:28"), "2:28", "2:28"]);
    expect(root.querySelector(".mm-route")).toBeNull();
    expect(jungler).not.toHaveBeenCalled();
    const frame = root.querySelector<HTMLElement>(".mm-frame")!;
    expect(frame.className).toBe("mm-frame");
    expect(pixels(frame, "width")).toBeCloseTo(0.245 * window.screen.height, 6);
    expect(pixels(frame, "height")).toBeCloseTo(0.245 * window.screen.height, 6);
    expect(pixels(frame, "bottom")).toBeCloseTo(0.003 * window.screen.height, 6);
    expect(pixels(frame, "right")).toBeCloseTo(0.003 * window.screen.height, 6);
    expect(frame.style.left).toBe("");
  });

  it("draws the buffs' and crabs' timers only, smaller, on a 1280 by 720 screen", async () => {
    screenOf(720);
    const root = await showGame(atTime(midGame(), 62));
    expect(texts(root, ".mm-timer")).toEqual([...Array(4).fill("0:28"), "2:28", "2:28"]);
    const frame = root.querySelector<HTMLElement>(".mm-frame")!;
    expect(pixels(frame, "width")).toBeCloseTo(176.4, 6);
    expect(frame.style.getPropertyValue("--mm-scale")).toBe("0.8");
  });

  it("places the frame from the stored layout, on the left when mapLeft is on", async () => {
    storeSetting("overlayLayout", { mapSize: 30, mapSide: 2, mapBottom: 1, mapLeft: true });
    const root = await showGame(atTime(midGame(), 62));
    const frame = root.querySelector<HTMLElement>(".mm-frame")!;
    expect(pixels(frame, "width")).toBeCloseTo(0.3 * window.screen.height, 6);
    expect(pixels(frame, "left")).toBeCloseTo(0.02 * window.screen.height, 6);
    expect(pixels(frame, "bottom")).toBeCloseTo(0.01 * window.screen.height, 6);
    expect(frame.style.right).toBe("");
  });

  it("holds stored lengths beyond the sliders' ranges at their ends, the timers placed", async () => {
    storeSetting("overlayLayout", { mapSize: 1e308, mapSide: -1e21, mapBottom: 1e12 });
    const root = await showGame(atTime(midGame(), 62));
    const frame = root.querySelector<HTMLElement>(".mm-frame")!;
    expect(pixels(frame, "width")).toBeCloseTo(0.5 * window.screen.height, 6);
    expect(pixels(frame, "right")).toBe(0);
    expect(pixels(frame, "bottom")).toBeCloseTo(0.1 * window.screen.height, 6);
    expect(frame.innerHTML).not.toMatch(/NaN|Infinity/);
  });

  it("draws nothing without a game or off Summoner's Rift", async () => {
    const none = await showGame(null);
    expect(none.innerHTML).toBe("");
    const aram = await showGame(aramGame());
    expect(aram.innerHTML).toBe("");
  });

  it("draws the fixed sample in preview mode, even before the static data", async () => {
    storeSetting("overlayPreview", true);
    fake.scriptLive({ value: aramGame() });
    const root = mountPage(<MinimapPage />);
    await advance(5000);
    // The timers wait on no static data: the game is read, and off the Rift the sample stays.
    expect(fake.calls("live_game_data")).not.toEqual([]);
    expect(root.querySelector(".mm-frame")?.className).toBe("mm-frame preview");
    expect(texts(root, ".mm-timer.camp, .mm-timer.buff")).toEqual(Array(12).fill("0:28"));
    expect(texts(root, ".mm-timer.scuttle")).toEqual(["2:28", "2:28"]);
    expect(classesOf(root, ".mm-timer.inhib")).toEqual(["mm-timer inhib enemy"]);
    expect(texts(root, ".mm-timer.inhib")).toEqual(["1:28"]);
    expect(texts(root, ".mm-step")).toEqual(["1", "2", "3", "4"]);
    const titles = [...root.querySelectorAll(".mm-step")].map((e) => e.getAttribute("title"));
    expect(titles).toEqual(["Red", "Krugs", "Raptors", "Scuttle (bot)"]);
    expectPoints(routeOf(root), [
      expectedPercent(7762, 4011),
      expectedPercent(8394, 2641),
      expectedPercent(7061, 5325),
      expectedPercent(10500, 5170),
    ]);
    // The sample does not count down.
    await advance(3000);
    expect(texts(root, ".mm-timer.inhib")).toEqual(["1:28"]);
  });

  it("runs the camp timers without the static data, with no jungle path", async () => {
    fake.scriptLive({ value: atTime(midGame(), 80) });
    const root = mountPage(<MinimapPage />);
    await advance(3000);
    expect(texts(root, ".mm-timer")).toEqual([...Array(12).fill("0:10"), "2:10", "2:10"]);
    expect(root.querySelector(".mm-route")).toBeNull();
    expect(jungler).not.toHaveBeenCalled();
  });

  it("shows real timers with the preview look during a game in preview mode", async () => {
    storeSetting("overlayPreview", true);
    const root = await showGame(atTime(midGame(), 80));
    expect(root.querySelector(".mm-frame")?.className).toBe("mm-frame preview");
    expect(texts(root, ".mm-timer")).toEqual([...Array(12).fill("0:10"), "2:10", "2:10"]);
    expect(root.querySelector(".mm-route")).toBeNull();
  });

  it("routes a red-side jungler through the mirrored camps, markers over the timers", async () => {
    jungler.mockResolvedValue(pathOf("red", "krugs", "enemy:raptors"));
    const root = await showGame(atTime(redSideJungler(), 100, [kill("Barracks_T1_R1", 50)]));
    expect(jungler).toHaveBeenCalledWith(19);
    expectPoints(routeOf(root), [
      expectedPercent(7108, 10859),
      expectedPercent(6476, 12229),
      expectedPercent(7061, 5325),
    ]);
    const marker = root.querySelector<HTMLElement>(".mm-step")!;
    expect(parseFloat(marker.style.left)).toBeCloseTo((7108 / 14870) * 100, 6);
    expect(parseFloat(marker.style.top)).toBeCloseTo((1 - 10859 / 14870) * 100, 6);
    // Route and markers first, then the camp timers, then the inhibitor timers.
    const order = [...root.querySelector(".mm-frame")!.children].map((e) =>
      e.classList.contains("mm-timer") ? e.classList[1] : e.classList[0],
    );
    const steps = ["mm-step", "mm-step", "mm-step"];
    expect(order).toEqual(["mm-route", ...steps, "scuttle", "scuttle", "inhib"]);
    expect(classesOf(root, ".inhib")).toEqual(["mm-timer inhib enemy"]);
  });

  it.each([
    // The service's first clears are of ranked Rift games; URF's jungle runs at its own pace.
    ["URF", false],
    ["ARURF", false],
    ["PRACTICETOOL", true],
    ["CLASSIC", true],
  ])("on the Rift in %s asks for the jungler's path: %s", async (gameMode, asks) => {
    jungler.mockResolvedValue(pathOf("red", "krugs"));
    const live = atTime(redSideJungler(), 60);
    live.gameData.gameMode = gameMode;
    const root = await showGame(live);
    expect(jungler.mock.calls).toEqual(asks ? [[19]] : []);
    expect(texts(root, ".mm-step")).toEqual(asks ? ["1", "2"] : []);
    // The Rift's camps are there either way.
    expect(root.querySelectorAll(".mm-timer").length).toBeGreaterThan(0);
  });

  it("skips unknown steps, and draws no route for a single known step", async () => {
    jungler.mockResolvedValue(pathOf("blue", "baron", "gromp", "scuttleTop"));
    const root = await showGame(atTime(redSideJungler(), 30));
    const titles = [...root.querySelectorAll(".mm-step")].map((e) => e.getAttribute("title"));
    expect(texts(root, ".mm-step")).toEqual(["1", "2", "3"]);
    expect(titles).toEqual(["Blue", "Gromp", "Scuttle (top)"]);

    jungler.mockResolvedValue(pathOf("blue", "baron"));
    const single = await showGame(atTime(redSideJungler(), 30));
    expect(single.querySelector(".mm-route, .mm-step")).toBeNull();
  });

  it("asks again every 30 s until a path comes, and draws it until 270 s", async () => {
    const live = atTime(redSideJungler(), 100);
    const root = await showGame(live);
    expect(jungler).toHaveBeenCalledTimes(1);
    await advance(29_000);
    expect(jungler).toHaveBeenCalledTimes(1);
    jungler.mockResolvedValue(pathOf("red", "krugs"));
    await advance(1000);
    expect(jungler).toHaveBeenCalledTimes(2);
    expect(texts(root, ".mm-step")).toEqual(["1", "2"]);
    await advance(60_000);
    expect(jungler).toHaveBeenCalledTimes(2);

    live.gameData.gameTime = 270;
    await advance(1000);
    expect(root.querySelector(".mm-route, .mm-step")).toBeNull();
  });

  let pathClock = Date.UTC(2025, 0, 2);
  // Through the real client and its five-minute cache: what the service answers first is never
  // held as the jungler's path, and the next ask 30 s on reaches the service again.
  it.each<[string, FetchAnswer]>([
    ["down", { status: 503 }],
    ["unreadable", { status: 200, text: "{cut" }],
    ["empty", { status: 404 }],
  ])("asks the service again 30 s after an answer that is %s", async (_answer, first) => {
    const actual = await vi.importActual<typeof import("../../src/shared/stats/statsApi")>(
      "../../src/shared/stats/statsApi",
    );
    jungler.mockImplementation(actual.fetchJunglePath);
    // A later clock each case, so that no other case's path is still in the cache.
    pathClock += 3_600_000;
    vi.setSystemTime(pathClock);
    const url = `${defaultStatsUrl}/api/jungle-path/19`;
    const asked: string[] = [];
    const serve = (answer: FetchAnswer) => {
      const routes = fetchRoutes({ [url]: answer });
      vi.stubGlobal(
        "fetch",
        vi.fn((input: RequestInfo | URL, init?: RequestInit) => {
          asked.push(String(input));
          return routes.fetch(input, init);
        }),
      );
    };
    serve(first);
    const root = await showGame(atTime(redSideJungler(), 60));
    expect(asked).toEqual([url]);
    // The minimap stays silent: no route, no text of its own, the timers drawn as ever.
    expect(root.querySelector(".mm-route, .mm-step")).toBeNull();
    expect(root.querySelectorAll(".mm-timer").length).toBeGreaterThan(0);
    serve({ status: 200, body: pathOf("red", "krugs") });
    await advance(30_000);
    expect(asked).toEqual([url, url]);
    expect(texts(root, ".mm-step")).toEqual(["1", "2"]);
    vi.unstubAllGlobals();
  });

  it("follows the path toggle and the timer toggles at once", async () => {
    jungler.mockResolvedValue(pathOf("red", "krugs"));
    const root = await showGame(atTime(redSideJungler(), 60, [kill("Barracks_T1_R1", 50)]));
    expect(root.querySelectorAll(".mm-step")).toHaveLength(2);
    storeSetting("overlay.junglePath", false);
    storeSetting("overlay.jungleTimers", false);
    expect(root.querySelector(".mm-step, .mm-route")).toBeNull();
    expect(classesOf(root, ".mm-timer")).toEqual(["mm-timer inhib enemy"]);
    storeSetting("overlay.inhibTimers", false);
    await advance();
    expect(root.innerHTML).toBe("");
  });

  it("asks nothing of the game while its three features are off, and at once when one is on", async () => {
    for (const feature of ["jungleTimers", "junglePath", "inhibTimers"]) {
      storeSetting(`overlay.${feature}`, false);
    }
    const root = await showGame(atTime(midGame(), 62));
    await advance(3000);
    expect(fake.calls("live_game_data")).toHaveLength(0);
    expect(root.innerHTML).toBe("");

    storeSetting("overlay.inhibTimers", true);
    await advance();
    expect(fake.calls("live_game_data")).toHaveLength(1);
    expect(root.querySelector(".mm-frame")).not.toBeNull();
  });

  it("asks for the new champion's path when another jungler's game starts", async () => {
    jungler.mockResolvedValue(pathOf("red", "krugs"));
    const warwick = atTime(redSideJungler(), 60);
    const root = await showGame(warwick);
    expect(jungler).toHaveBeenLastCalledWith(19);

    const leeSin = deferred<JunglePath | null>();
    jungler.mockReturnValue(leeSin.promise);
    const blueJungler = atTime(midGame(), 60);
    blueJungler.activePlayer.riotId = "Quiet Monk#EUW";
    fake.scriptLive({ value: blueJungler });
    await advance(1000);
    expect(jungler).toHaveBeenLastCalledWith(64);
    // Warwick's path is not drawn for Lee Sin while his own is on its way.
    expect(root.querySelector(".mm-step")).toBeNull();
    leeSin.resolve(pathOf("blue", "gromp", "wolves"));
    await advance();
    expect(texts(root, ".mm-step")).toEqual(["1", "2", "3"]);
  });

  it("polls at once when the refresh counter moves, and clears when the game ends", async () => {
    const root = await showGame(null);
    fake.scriptLive({ value: atTime(midGame(), 62) });
    await emitEvent("overlay-shown");
    expect(root.querySelectorAll(".mm-timer")).toHaveLength(14);

    fake.scriptLive({ error: "No game running" });
    await advance(1000);
    expect(root.innerHTML).toBe("");
  });

  it("treats a snapshot without game data as no game", async () => {
    const broken = midGame() as Partial<LiveGameData>;
    delete broken.gameData;
    const root = await showGame(broken as LiveGameData);
    expect(root.innerHTML).toBe("");
  });
});
