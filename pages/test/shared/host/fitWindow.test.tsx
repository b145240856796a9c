import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { fake } from "../../fakeHost";
import { useFitWindow } from "../../../src/shared/host/fitWindow";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

// The content's rendered height, and the observers and frames the hook asked for.
let contentHeight = 0;
let observers: { callback: () => void; observed: Element[]; connected: boolean }[] = [];
let frames: FrameRequestCallback[] = [];

class FakeResizeObserver {
  private readonly entry;
  constructor(callback: () => void) {
    this.entry = { callback, observed: [] as Element[], connected: true };
    observers.push(this.entry);
  }
  observe(element: Element) {
    this.entry.observed.push(element);
  }
  disconnect() {
    this.entry.connected = false;
  }
  unobserve() {}
}

/** The content changes its height: every connected observer hears of it. */
async function resizeContent(height: number) {
  contentHeight = height;
  for (const o of observers.filter((o) => o.connected && o.observed.length)) o.callback();
  await settle();
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function runFrame() {
  const due = frames;
  frames = [];
  await act(async () => due.forEach((frame) => frame(0)));
}

const sizes = () => fake.windowCalls.filter((c) => c.op === "set_size").map((c) => c.args.value);
const logical = (width: number, height: number) => ({ type: "Logical", width, height });

let ready = false;
function Panel(props: { width: number; content: boolean; hideWhileGrowing?: boolean }) {
  const [ref, isReady] = useFitWindow(props.width, { hideWhileGrowing: props.hideWhileGrowing });
  ready = isReady;
  return props.content ? <div ref={ref}>content</div> : null;
}

const container = document.createElement("div");
async function show(width: number, content: boolean, hideWhileGrowing = false) {
  act(() => render(<Panel {...{ width, content, hideWhileGrowing }} />, container));
  await settle();
}

beforeEach(() => {
  fake.reset();
  fake.setLabel("overlay");
  localStorage.clear();
  contentHeight = 0;
  observers = [];
  frames = [];
  ready = false;
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) => frames.push(frame));
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
    () => ({ height: contentHeight, width: 340 }) as DOMRect,
  );
});

afterEach(() => {
  act(() => render(null, container));
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("useFitWindow", () => {
  it("fits the window to new content and shows it two frames after the size is set", async () => {
    await show(340, false);
    expect(sizes()).toEqual([]);
    contentHeight = 412.3;
    await show(340, true);
    expect(sizes()).toEqual([logical(340, 413)]);
    expect(localStorage.getItem("fitHeight:overlay")).toBe("413");
    expect(ready).toBe(false);
    await runFrame();
    expect(ready).toBe(false);
    await runFrame();
    expect(ready).toBe(true);
  });

  it("opens at the stored height before any content arrives", async () => {
    localStorage.setItem("fitHeight:overlay", "388");
    await show(340, false);
    expect(sizes()).toEqual([logical(340, 388)]);
  });

  it.each(["abc", "0", "-5", "", "Infinity"])("ignores the stored height %j", async (stored) => {
    localStorage.setItem("fitHeight:overlay", stored);
    await show(340, false);
    expect(sizes()).toEqual([]);
  });

  it("applies only changes that change the height rounded up to whole pixels", async () => {
    contentHeight = 412;
    await show(340, true);
    const steps: [number, number[]][] = [
      [412.4, [412, 413]],
      [412.6, [412, 413]],
      [0, [412, 413]],
      [300, [412, 413, 300]],
    ];
    for (const [height, expected] of steps) {
      await resizeContent(height);
      expect(sizes(), `after ${height}`).toEqual(expected.map((h) => logical(340, h)));
    }
    expect(localStorage.getItem("fitHeight:overlay")).toBe("300");
  });

  it("keeps the size while the content is gone and sets it again when it returns", async () => {
    contentHeight = 200;
    await show(340, true);
    await show(340, false);
    await resizeContent(250);
    expect(sizes()).toEqual([logical(340, 200)]);
    contentHeight = 200;
    await show(340, true);
    expect(sizes()).toEqual([logical(340, 200), logical(340, 200)]);
  });

  it("shows the content even when setting the size fails", async () => {
    fake.handle("plugin:window|set_size", () => {
      throw "window not found";
    });
    contentHeight = 120;
    await show(300, true);
    await runFrame();
    await runFrame();
    expect(ready).toBe(true);
  });

  it("measures afresh at a new width", async () => {
    localStorage.setItem("fitHeight:overlay", "150");
    contentHeight = 150;
    await show(340, true);
    await show(300, true);
    expect(sizes()).toEqual([logical(340, 150), logical(300, 150)]);
    expect(observers.filter((o) => o.connected)).toHaveLength(1);
  });
});

describe("useFitWindow hiding content that grows taller than its window", () => {
  // A step, and whether the content may show after it: the content (re)appears at a height,
  // changes to a height, goes, or a frame passes.
  type Step = ["appear", number] | ["resize", number] | ["gone"] | ["frame"];
  const fitted: Step[] = [["appear", 173], ["frame"], ["frame"]];
  const cases: [string, Step[], boolean[], number[]][] = [
    [
      "the premade groups arrive below the cards: hidden until the window has grown",
      [...fitted, ["resize", 241], ["frame"], ["frame"]],
      [false, false, true, false, false, true],
      [173, 241],
    ],
    [
      "the content shrinks: it stays shown while the window follows",
      [...fitted, ["resize", 120]],
      [false, false, true, true],
      [173, 120],
    ],
    [
      "it grows twice in a row: the first size's arrival does not show it before the second",
      [...fitted, ["resize", 200], ["frame"], ["resize", 241], ["frame"], ["frame"]],
      [false, false, true, false, false, false, false, true],
      [173, 200, 241],
    ],
    [
      "the next game's content is taller than the window kept from the last: hidden until fitted",
      [...fitted, ["gone"], ["appear", 241], ["frame"], ["frame"]],
      [false, false, true, true, false, false, true],
      [173, 241],
    ],
    [
      "the next game's content is no taller: it shows at once",
      [...fitted, ["gone"], ["appear", 150]],
      [false, false, true, true, true],
      [173, 150],
    ],
  ];

  it.each(cases)("%s", async (_, steps, shown, asked) => {
    const seen: boolean[] = [];
    for (const step of steps) {
      if (step[0] === "appear") {
        contentHeight = step[1];
        await show(300, true, true);
      } else if (step[0] === "resize") await resizeContent(step[1]);
      else if (step[0] === "gone") await show(300, false, true);
      else await runFrame();
      seen.push(ready);
    }
    expect(seen).toEqual(shown);
    expect(sizes()).toEqual(asked.map((h) => logical(300, h)));
  });

  it("hides content taller than the stored height the window opened at", async () => {
    localStorage.setItem("fitHeight:overlay", "173");
    await show(300, false, true);
    contentHeight = 241;
    await show(300, true, true);
    await runFrame();
    expect(ready).toBe(false);
    await runFrame();
    expect(ready).toBe(true);
    expect(sizes()).toEqual([logical(300, 173), logical(300, 241)]);
  });

  it("without the option, content that grows stays shown", async () => {
    contentHeight = 173;
    await show(300, true);
    await runFrame();
    await runFrame();
    await resizeContent(241);
    expect(ready).toBe(true);
  });
});
