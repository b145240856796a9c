import { afterEach, describe, expect, it } from "vitest";
import { act } from "preact/test-utils";
import { GoldChart } from "../../src/profile/goldChart";
import {
  findTurningPoint,
  formatGoldAxis,
  goldChartModel,
  summarizeKeyEvents,
  type GoldPoint,
} from "../../src/profile/goldChartModel";
import type { FactDeath, KeyEvent, MatchFacts } from "../../src/shared/stats/matchTypes";
import { type Mounted, mount } from "../support/tabs";

/** A curve with a point every whole minute, the team values in order. */
const everyMinute = (...team: number[]): GoldPoint[] =>
  team.map((value, minute) => ({ minute, team: value, lane: null }));

/** A curve of [minute, team] points. */
const at = (...points: [number, number][]): GoldPoint[] =>
  points.map(([minute, team]) => ({ minute, team, lane: null }));

const event = (minute: number, kind: string, ally = true, kills?: KeyEvent["kills"]): KeyEvent =>
  ({ minute, kind, ally, ...(kills ? { kills } : {}) }) as KeyEvent;

const death = (minute: number, time: string, killer = "Zed"): FactDeath => ({
  minute,
  time,
  killer,
  enemiesInvolved: 1,
  area: "mid",
  levelDiff: 0,
});

function facts(fields: Partial<MatchFacts>): MatchFacts {
  return { win: true, goldCurve: [], deaths: [], opponent: null, ...fields } as MatchFacts;
}

describe("findTurningPoint", () => {
  it.each([
    ["a swing of exactly 1500", true, everyMinute(0, 500, 1500), { from: 0, to: 2, after: 1500 }],
    ["a swing of 1499", true, everyMinute(0, 500, 1499), null],
    // 0→2 and 2→4 both swing 2000: the earlier stays.
    ["equal swings", true, everyMinute(0, 1000, 2000, 3000, 4000), { from: 0, to: 2, after: 2000 }],
    // Toward a loss the team difference falls: before lies above after.
    ["a lost game", false, everyMinute(0, 200, -300, -2500), { from: 1, to: 3, after: -2500 }],
    ["no two points 1.99 apart", true, at([0, 0], [1.98, 9000]), null],
    ["points exactly 1.99 apart", true, at([0, 0], [1.99, 2000]), { from: 0, to: 1.99 }],
  ])("%s", (_name, win, goldCurve, expected) => {
    const point = findTurningPoint(facts({ win, goldCurve }));
    if (expected === null) expect(point).toBeNull();
    else expect(point).toMatchObject(expected);
  });

  it("gives the lost game's before above its after", () => {
    const goldCurve = everyMinute(0, 200, -300, -2500);
    const point = findTurningPoint(facts({ win: false, goldCurve }));
    expect(point?.before).toBe(200);
    expect(point!.before).toBeGreaterThan(point!.after);
  });

  it("takes the key events from half a minute before to a quarter after the window", () => {
    const keyEvents = [
      event(9.49, "dragon"),
      event(9.5, "herald"),
      event(11, "fight", true, { ally: 3, enemy: 1 }),
      event(12.25, "tower"),
      event(12.26, "baron"),
    ];
    const goldCurve = everyMinute(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 2500, 2500);
    const point = findTurningPoint(facts({ goldCurve, keyEvents }));
    expect(point).toMatchObject({ from: 10, to: 12, before: 0, after: 2500 });
    expect(point?.events.map((e) => e.kind)).toEqual(["herald", "fight", "tower"]);
  });

  it("has no events when the facts carry none", () => {
    expect(findTurningPoint(facts({ goldCurve: everyMinute(0, 0, 2000) }))?.events).toEqual([]);
  });

  it("scans every point of a shared minute, while the chart draws only the last", () => {
    const goldCurve = [
      { minute: 0, team: 0, lane: null },
      { minute: 0, team: -1000, lane: null },
      { minute: 2, team: 600, lane: null },
    ];
    expect(findTurningPoint(facts({ goldCurve }))).toMatchObject({
      from: 0,
      before: -1000,
      after: 600,
    });
    expect(goldChartModel(facts({ goldCurve })).points.map((p) => p.team)).toEqual([-1000, 600]);
  });

  it.each([
    ["no curve at all", { goldCurve: undefined }],
    ["a curve of the wrong type", { goldCurve: "soon" }],
    ["points without numbers", { goldCurve: [{ minute: "1", team: null }, null, { minute: 3 }] }],
  ])("finds nothing, without failing, in %s", (_name, fields) => {
    expect(findTurningPoint(facts(fields as unknown as Partial<MatchFacts>))).toBeNull();
    expect(() => goldChartModel(facts(fields as unknown as Partial<MatchFacts>))).not.toThrow();
  });
});

describe("summarizeKeyEvents", () => {
  it.each([
    [[], ""],
    [
      [event(1, "dragon"), event(2, "fight", true, { ally: 3, enemy: 1 }), event(3, "dragon")],
      "Took Dragon, won a fight 3–1",
    ],
    [[event(1, "fight", false)], "Lost a fight"],
    [[event(1, "fight", true)], "Took a fight"],
    [[event(1, "fight", false, { ally: 0, enemy: 4 })], "Lost a fight 0–4"],
    [
      [event(1, "tower", false), event(2, "inhibitor"), event(3, "grubs")],
      "Lost a tower, took an inhibitor, took Voidgrubs",
    ],
    [
      [event(1, "herald"), event(2, "atakhan", false), event(3, "baron")],
      "Took Rift Herald, lost Atakhan, took Baron",
    ],
    // Kinds the program does not know, names of the lookup table's own prototype included.
    [[event(1, "scuttle"), event(2, "constructor", false)], "Took an objective, lost an objective"],
  ])("%j reads %j", (events, text) => {
    expect(summarizeKeyEvents(events as KeyEvent[])).toBe(text);
  });
});

describe("formatGoldAxis", () => {
  it.each([
    [2000, "+2.0k"],
    [-12345, "-12.3k"],
    [1000, "+1.0k"],
    [-1000, "-1.0k"],
    [999, "+999"],
    [-450, "-450"],
    [0, "0"],
  ])("%d reads %s", (gold, text) => {
    expect(formatGoldAxis(gold)).toBe(text);
  });
});

describe("goldChartModel", () => {
  it.each([
    [4000, 1000, 4000, 9],
    [4001, 2000, 6000, 7],
    [8000, 2000, 8000, 9],
    [8001, 4000, 12000, 7],
  ])("an extent of %d gives step %d, bound %d and %d gold lines", (extent, step, bound, lines) => {
    const chart = goldChartModel(facts({ goldCurve: everyMinute(0, -extent, 100) }));
    expect([chart.step, chart.bound, chart.ticks.length]).toEqual([step, bound, lines]);
    expect(chart.ticks[0]).toBe(-bound);
  });

  it("counts the lane series in the extent", () => {
    const goldCurve = [{ minute: 1, team: 100, lane: 4500 }];
    expect(goldChartModel(facts({ goldCurve })).bound).toBe(6000);
  });

  it("draws the bare grid for an empty curve", () => {
    const chart = goldChartModel(facts({ goldCurve: [] }));
    expect(chart.ticks).toEqual([-1000, 0, 1000]);
    expect(chart.lastMinute).toBe(1);
    expect(chart.minuteLabels).toEqual([0]);
    expect(chart.endLabels).toEqual([]);
    expect(chart.line("team")).toBe("");
    expect(chart.label).toBe("Gold difference over 1 minutes. Final team difference 0 gold.");
    expect(chart.valueAt("team", 0.5)).toBe(0);
  });

  it("places +B on the top margin, -B on the bottom one and 0 half-way", () => {
    const chart = goldChartModel(facts({ goldCurve: everyMinute(0, 1000) }));
    expect([chart.y(1000), chart.y(0), chart.y(-1000)]).toEqual([12, 103, 194]);
    expect([chart.x(0), chart.x(1)]).toEqual([52, 556]);
  });

  it("interpolates between points and bridges null lane values", () => {
    const goldCurve = [
      { minute: 0, team: 0, lane: 0 },
      { minute: 2, team: 1000, lane: null },
      { minute: 4, team: 3000, lane: 2000 },
    ];
    const chart = goldChartModel(facts({ goldCurve }));
    expect(chart.valueAt("team", 1)).toBe(500);
    expect(chart.valueAt("team", 3)).toBe(2000);
    expect(chart.valueAt("lane", 1)).toBe(500);
    expect(chart.line("lane").split(" ")).toHaveLength(2);
    expect(chart.line("team")).toBe("M52,103 L304,72.7 L556,12");
  });

  it("sits deaths on the lane line, or on the zero line without lane values", () => {
    const deaths = [death(2, "2:00")];
    const laneCurve = [
      { minute: 0, team: 0, lane: 0 },
      { minute: 4, team: 0, lane: 2000 },
    ];
    const withLane = goldChartModel(facts({ deaths, goldCurve: laneCurve }));
    expect(withLane.deaths[0]).toMatchObject({ x: 304, y: withLane.y(1000) });
    const without = goldChartModel(facts({ deaths, goldCurve: everyMinute(0, 1500, 2000, 0) }));
    expect(without.hasLane).toBe(false);
    expect(without.deaths[0].y).toBe(without.y(0));
  });

  it.each([
    ["apart", 3000, -3000, 4],
    ["within 14 units", 3000, 2600, 16],
  ])("moves the lane's end label down when the labels clash (%s)", (_n, team, lane, dy) => {
    const chart = goldChartModel(facts({ goldCurve: [{ minute: 20, team, lane }] }));
    expect(chart.endLabels.map((l) => l.text)).toEqual([
      `Team ${formatGoldAxis(team)}`,
      `You ${formatGoldAxis(lane)}`,
    ]);
    expect(chart.endLabels[1].y).toBe(chart.y(lane) + dy);
  });

  it("keeps the grid and minute labels few for garbled huge values", () => {
    const goldCurve = [{ minute: 1e9, team: 1e300, lane: -1e300 }];
    const chart = goldChartModel(facts({ goldCurve }));
    expect(chart.ticks.length).toBeLessThanOrEqual(51);
    expect(chart.minuteLabels.length).toBeLessThanOrEqual(41);
  });
});

describe("GoldChart", () => {
  let page: Mounted | undefined;
  afterEach(() => {
    page?.unmount();
    page = undefined;
  });

  const rows = (root: HTMLElement) =>
    [...root.querySelectorAll(".chart-table tbody tr")].map((tr) =>
      [...tr.children].map((td) => td.textContent),
    );

  it.each([
    [32, ["0", "5", "10", "15", "20", "25", "30", "32"], "30m"],
    [35, ["0", "5", "10", "15", "20", "25", "30", "35"], "35m"],
  ])("lists every fifth minute and the last one, %d", (last, minutes, lastLabel) => {
    const goldCurve = everyMinute(...Array.from({ length: last + 1 }, (_, m) => m * 10));
    page = mount(<GoldChart facts={facts({ goldCurve })} />);
    expect(rows(page.root).map((row) => row[0])).toEqual(minutes);
    const labels = [...page.root.querySelectorAll("svg text.axis-label")].map((t) => t.textContent);
    expect(labels.at(-1)).toBe(lastLabel);
  });

  it("shows the lane series, its legend and its column only when there are lane values", () => {
    const goldCurve = [
      { minute: 0, team: 0, lane: null },
      { minute: 5, team: 1234, lane: -300 },
    ];
    page = mount(<GoldChart facts={facts({ goldCurve, opponent: { id: 238, name: "Zed" } })} />);
    expect(page.root.querySelector(".chart-legend")?.textContent).toContain("You vs Zed");
    expect(rows(page.root)).toEqual([
      ["0", "0", "–"],
      ["5", "+1,234", "-300"],
    ]);
    expect(page.root.querySelectorAll("path.series")).toHaveLength(2);
    page.unmount();

    page = mount(<GoldChart facts={facts({ goldCurve: everyMinute(0, 800) })} />);
    expect(page.root.querySelector(".chart-legend")?.textContent).not.toContain("You vs");
    expect(page.root.querySelectorAll("th")).toHaveLength(2);
    expect(page.root.querySelectorAll("path.series")).toHaveLength(1);
    expect(page.root.querySelectorAll(".end-label")).toHaveLength(1);
  });

  it("names the lane opponent generically without one", () => {
    const goldCurve = [{ minute: 1, team: 0, lane: 10 }];
    page = mount(<GoldChart facts={facts({ goldCurve })} />);
    const legend = page.root.querySelector(".chart-legend")?.textContent;
    expect(legend).toContain("You vs lane opponent");
  });

  it("draws the turning point as a band under the grid", () => {
    const goldCurve = everyMinute(0, 0, 2000, 2000);
    const highlight = findTurningPoint(facts({ goldCurve }));
    page = mount(<GoldChart facts={facts({ goldCurve })} highlight={highlight} />);
    const band = page.root.querySelector("svg > rect.turning-band");
    expect(band?.getAttribute("x")).toBe("52");
    expect(band?.getAttribute("width")).toBe("336");
    expect(band?.previousElementSibling).toBeNull();
  });

  it("follows the pointer with a crosshair and a tooltip, and clears it on leave", () => {
    const goldCurve = [
      { minute: 0, team: 0, lane: 0 },
      { minute: 10, team: 2000, lane: -1000 },
    ];
    const deaths = [death(5.2, "5:12", "Zed"), death(6, "6:00", "Lux")];
    page = mount(<GoldChart facts={facts({ goldCurve, deaths })} />);
    const svg = page.root.querySelector("svg")!;
    // Drawn at 1280 pixels wide from x 100: twice the view box.
    svg.getBoundingClientRect = () => ({ left: 100, width: 1280 }) as DOMRect;
    const hit = page.root.querySelector("rect.chart-hit")!;
    // View-box x 304 is minute 5.
    act(() => {
      hit.dispatchEvent(new PointerEvent("pointermove", { clientX: 100 + 304 * 2, bubbles: true }));
    });
    const tip = page.root.querySelector(".chart-tooltip") as HTMLElement;
    expect([...tip.children].map((line) => line.textContent)).toEqual([
      "5:00",
      "Team +1,000g",
      "You -500g",
      "✕ Died at 5:12 to Zed",
    ]);
    expect(tip.style.left).toBe("47.5%");
    expect(page.root.querySelector(".crosshair")?.getAttribute("x1")).toBe("304");

    act(() => {
      hit.dispatchEvent(new PointerEvent("pointermove", { clientX: 5000, bubbles: true }));
    });
    expect(page.root.querySelector(".chart-tooltip b")?.textContent).toBe("10:00");

    act(() => {
      hit.dispatchEvent(new PointerEvent("pointerleave", { bubbles: false }));
    });
    expect(page.root.querySelector(".chart-tooltip")).toBeNull();
    expect(page.root.querySelector(".crosshair")).toBeNull();
  });

  it("labels the drawing for assistive technology", () => {
    page = mount(<GoldChart facts={facts({ goldCurve: everyMinute(0, 0, -1500) })} />);
    expect(page.root.querySelector("svg")?.getAttribute("aria-label")).toBe(
      "Gold difference over 2 minutes. Final team difference -1,500 gold.",
    );
  });
});
