import { afterEach, describe, expect, it } from "vitest";
import { act } from "preact/test-utils";
import { LpGraph } from "../../src/profile/lpGraph";
import {
  axisDates,
  hoveredIndex,
  lpChartGeometry,
  maxGridLines,
} from "../../src/profile/lpGraphModel";
import { formatShortDate } from "../../src/shared/ui/locale";
import { masterBase, type LpEntry } from "../../src/shared/stats/lpTracking";
import { mount, type Mounted } from "../support/tabs";

const day = (d: number) => Date.UTC(2026, 2, d, 12);
const rank = (tier: string, division: string, lp: number, at = day(1)): LpEntry => ({
  at,
  tier,
  division,
  lp,
});

let page: Mounted | undefined;
afterEach(() => {
  page?.unmount();
  page = undefined;
});

describe("lpChartGeometry", () => {
  it("lays out Gold II 45 then Gold III 80", () => {
    const g = lpChartGeometry([1445, 1380]);
    expect([g.lo, g.hi]).toEqual([1300, 1500]);
    expect(g.line).toBe("M64.0,49.4L626.0,93.6");
    expect(g.area).toBe("M64.0,49.4L626.0,93.6L626,148L64,148Z");
    expect(g.grid.map((l) => [l.value, l.y, l.label, l.labelY])).toEqual([
      [1300, 148, "Gold III", 114],
      [1400, 80, "Gold II", 46],
      [1500, 12, null, 12],
    ]);
  });

  it.each<[string, number[], number, number, Array<string | null>]>([
    ["two equal values", [1500, 1500], 1400, 1600, ["Gold II", "Gold I", null]],
    [
      "Master and above",
      [2750, 3050],
      2700,
      3100,
      ["Diamond I", "Master", "Master", "Master", null],
    ],
    ["Iron IV under 10 LP", [5, 120], -100, 200, [null, "Iron IV", "Iron III", null]],
  ])("scales %s", (_name, values, lo, hi, labels) => {
    const g = lpChartGeometry(values);
    expect([g.lo, g.hi]).toEqual([lo, hi]);
    expect(g.grid.map((l) => l.label)).toEqual(labels);
  });

  // Over more than 12 bands the lines stand on whole tiers (or runs of them), and each band is
  // named by every rank it holds; the bottom and the top of the range always have their line.
  it.each<[string, number[], Array<[number, string | null]>]>([
    [
      "Silver IV 5 LP to Emerald IV 50 LP",
      [805, 2050],
      [
        [700, "Bronze I"],
        [800, "Silver"],
        [1200, "Gold"],
        [1600, "Platinum"],
        [2000, "Emerald IV"],
        [2100, null],
      ],
    ],
    [
      "Iron III 50 LP to Master 1600 LP, whose thin end bands join their neighbours",
      [350, masterBase + 1600],
      [
        [300, "Iron–Bronze"],
        [800, "Silver"],
        [1200, "Gold"],
        [1600, "Platinum"],
        [2000, "Emerald"],
        [2400, "Diamond"],
        [2800, "Master"],
        [3200, "Master"],
        [3600, "Master"],
        [4000, "Master"],
        [4500, null],
      ],
    ],
    [
      "Iron IV 5 LP to Gold I 90 LP",
      [5, 1590],
      [
        [-100, null],
        [0, "Iron"],
        [400, "Bronze"],
        [800, "Silver"],
        [1200, "Gold"],
        [1600, null],
      ],
    ],
  ])("names each band of %s by the ranks it holds", (_name, values, want) => {
    const g = lpChartGeometry(values);
    expect(g.grid.map((l) => [l.value, l.label])).toEqual(want);
    // Each label sits in the middle of its band.
    for (const [i, line] of g.grid.slice(0, -1).entries()) {
      expect(line.labelY).toBeCloseTo((line.y + g.grid[i + 1].y) / 2, 9);
    }
  });

  it("spaces the grid of a range too wide for it by larger multiples of 100", () => {
    // A Challenger of a million LP against Gold: one line per 100 would be ten thousand.
    const g = lpChartGeometry([1445, masterBase + 1e6]);
    expect(g.grid.length).toBeLessThanOrEqual(maxGridLines + 1);
    const values = g.grid.map((l) => l.value);
    expect([values[0], values.at(-1)]).toEqual([g.lo, g.hi]);
    expect(values.every((v) => v % 100 === 0)).toBe(true);
    expect(g.grid.at(-1)?.y).toBe(12);
  });

  it("draws equal values as a flat line", () => {
    const [a, b] = lpChartGeometry([1500, 1500]).xy;
    expect(a[1]).toBe(b[1]);
  });

  it("spaces points evenly by order", () => {
    expect(lpChartGeometry([0, 50, 80]).xy.map(([x]) => x)).toEqual([64, 345, 626]);
  });
});

describe("axisDates", () => {
  it("gives the two dates, or within one day the times, so the ends never read alike", () => {
    expect(axisDates(day(5), day(9))).toEqual([formatShortDate(day(5)), formatShortDate(day(9))]);
    const [from, to] = axisDates(day(5), day(5) + 90 * 60_000);
    expect(from.startsWith(`${formatShortDate(day(5))}, `)).toBe(true);
    expect(to).not.toBe(from.slice(from.indexOf(", ") + 2));
  });
});

describe("hoveredIndex", () => {
  it.each([
    [0, 2, 0],
    [640, 2, 1],
    [344, 2, 0],
    [346, 2, 1],
    [64, 5, 0],
    [626, 5, 4],
  ])("x %s of %s points is point %s", (x, n, want) => {
    expect(hoveredIndex(x, n)).toBe(want);
  });
});

describe("LpGraph", () => {
  const text = (selector: string) => page!.root.querySelector(selector)?.textContent;

  it.each<[string, LpEntry[], string]>([
    ["no history", [], "Play a ranked Solo/Duo game and your LP starts being tracked here."],
    [
      "one valid entry among damaged ones",
      [
        rank("NONE", "NA", 0),
        rank("GOLD", "II", 45),
        null as unknown as LpEntry,
        rank("GOLD", "V", 3),
      ],
      "Tracking from Gold II 45 LP. The graph fills in as you play ranked games.",
    ],
    [
      "one entry of Silver I at 100 LP",
      [rank("SILVER", "I", 100)],
      "Tracking from Silver I 100 LP. The graph fills in as you play ranked games.",
    ],
  ])("explains the empty chart with %s", (_name, history, want) => {
    page = mount(<LpGraph history={history} />);
    expect(page.root.querySelector("svg")).toBeNull();
    expect(text("p")).toBe(want);
  });

  it.each<[string, LpEntry[], string, string, string]>([
    [
      "a loss",
      [rank("GOLD", "II", 45, day(5)), rank("GOLD", "III", 80, day(9))],
      "Gold III · 80 LP",
      "lp-down",
      "−65",
    ],
    [
      "a gain across a division",
      [rank("GOLD", "III", 90, day(5)), rank("GOLD", "II", 10, day(9))],
      "Gold II · 10 LP",
      "lp-up",
      "+20",
    ],
    [
      "no change",
      [rank("GOLD", "II", 100, day(5)), rank("GOLD", "I", 0, day(9))],
      "Gold I · 0 LP",
      "lp-up",
      "+0",
    ],
    [
      "a Challenger",
      [rank("MASTER", "NA", 0, day(5)), rank("CHALLENGER", "NA", 1200, day(9))],
      "Master · 1200 LP",
      "lp-up",
      "+1200",
    ],
    [
      "Gold I at 100 LP, named by its own tier and division",
      [rank("GOLD", "II", 80, day(5)), rank("GOLD", "I", 100, day(9))],
      "Gold I · 100 LP",
      "lp-up",
      "+120",
    ],
  ])("sums up %s", (_name, history, now, cls, change) => {
    page = mount(<LpGraph history={history} />);
    expect(text(".lp-now")).toBe(now);
    const delta = page.root.querySelector(".lp-summary > span:last-child")!;
    expect(delta.className).toBe(cls);
    expect(delta.textContent).toBe(`${change} LP since ${formatShortDate(day(5))}`);
  });

  it("follows the pointer with a cross, a dot and a tip, and clears them on leave", () => {
    const history = [rank("GOLD", "II", 45, day(5)), rank("GOLD", "III", 80, day(9))];
    page = mount(<LpGraph history={history} />);
    const svg = page.root.querySelector("svg")!;
    expect(svg.getAttribute("aria-label")).toBe("LP over time");
    svg.getBoundingClientRect = () => ({ left: 100, width: 320, top: 0, height: 85 }) as DOMRect;
    act(() => {
      svg.dispatchEvent(new PointerEvent("pointermove", { clientX: 101, bubbles: true }));
    });
    expect(page.root.querySelector(".lp-cross")?.getAttribute("x1")).toBe("64");
    expect(page.root.querySelectorAll("circle.lp-dot")).toHaveLength(2);
    expect(text(".lp-tip strong")).toBe("Gold II · 45 LP");
    expect((page.root.querySelector(".lp-tip") as HTMLElement).style.left).toBe("10%");
    act(() => {
      svg.dispatchEvent(new PointerEvent("pointermove", { clientX: 420, bubbles: true }));
    });
    expect(text(".lp-tip strong")).toBe("Gold III · 80 LP");
    act(() => {
      svg.dispatchEvent(new PointerEvent("pointerleave"));
    });
    expect(page.root.querySelector(".lp-tip")).toBeNull();
    expect(page.root.querySelectorAll("circle.lp-dot")).toHaveLength(1);
  });

  it.each<[string, unknown]>([
    ["no time", undefined],
    ["a time that is text", "yesterday"],
    ["a time beyond any date", 1e300],
  ])("leaves the date out for a first entry with %s", (_name, at) => {
    const first = { ...rank("GOLD", "II", 45), at } as LpEntry;
    page = mount(<LpGraph history={[first, rank("GOLD", "II", 60, day(9))]} />);
    expect(page.root.querySelector(".lp-summary > span:last-child")!.textContent).toBe("+15 LP");
    expect(page.root.textContent).not.toMatch(/Invalid Date|NaN|undefined/);
  });

  it("never prints undefined on the axis", () => {
    page = mount(<LpGraph history={[rank("IRON", "IV", 2), rank("IRON", "IV", 40)]} />);
    const labels = [...page.root.querySelectorAll(".lp-axis")].map((t) => t.textContent);
    expect(labels.join(" ")).not.toMatch(/undefined|NaN/);
    expect(labels.slice(0, 1)).toEqual(["Iron IV"]);
  });
});
