import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { fake } from "./fakeHost";
import { useFitWindow } from "../src/shared/fitWindow";

vi.mock("../src/shared/host", () => import("./fakeHost"));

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
function Panel(props: { width: number; content: boolean }) {
  const [ref, isReady] = useFitWindow(props.width);
  ready = isReady;
  return props.content ? <div ref={ref}>content</div> : null;
}

const container = document.createElement("div");
async function show(width: number, content: boolean) {
  act(() => render(<Panel width={width} content={content} />, container));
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
