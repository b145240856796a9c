import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "../../fakeHost";
import { renderHook } from "../../renderHook";
import {
  firstPollTick,
  nextPollTick,
  usePoll,
  usePolledValue,
  useRefreshTick,
} from "../../../src/shared/ui/usePoll";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

const t0 = Date.UTC(2025, 0, 1);
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const elapsed = () => Date.now() - t0;

/** Advances the fake clock to `at` ms after t0, delivering each heartbeat at its moment. */
async function runUntil(at: number, heartbeats: number[] = []) {
  for (const beat of heartbeats.filter((b) => b > elapsed() && b <= at)) {
    await vi.advanceTimersByTimeAsync(beat - elapsed());
    fake.emit("heartbeat");
    await vi.advanceTimersByTimeAsync(0);
  }
  await vi.advanceTimersByTimeAsync(at - elapsed());
}

/** A poll task that records when each run starts and ends and how many run at once. */
function recorder(durations: (run: number) => number) {
  const log = { starts: [] as number[], ends: [] as number[], running: 0, maxRunning: 0 };
  const task = async () => {
    const run = log.starts.length;
    log.starts.push(elapsed());
    log.maxRunning = Math.max(log.maxRunning, ++log.running);
    try {
      const ms = durations(run);
      if (ms > 0) await sleep(ms);
    } finally {
      log.running--;
      log.ends.push(elapsed());
    }
  };
  return { log, task };
}

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(t0);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("usePoll", () => {
  it("never overlaps a 2.5 s task on a 1 s interval, and makes no dropped tick up", async () => {
    const { log, task } = recorder(() => 2500);
    const poll = renderHook(() => usePoll(task, 1000), {});
    await runUntil(7000);
    expect(log.starts).toEqual([0, 3000, 6000]);
    expect(log.maxRunning).toBe(1);
    poll.unmount();
  });

  it("runs a 2.5 s task again at the first heartbeat after it ended", async () => {
    const { log, task } = recorder(() => 2500);
    const poll = renderHook(() => usePoll(task, 1000), {});
    // Busy at 500, 1500, 2400, 3600 and 4600; each end is followed by the next heartbeat.
    await runUntil(5300, [500, 1500, 2400, 2600, 3600, 4600, 5200]);
    expect(log.starts).toEqual([0, 2600, 5200]);
    expect(log.ends).toEqual([2500, 5100]);
    expect(log.maxRunning).toBe(1);
    poll.unmount();
  });

  it("wakes on a heartbeat only once the interval has passed since the last start", async () => {
    // Run 0 takes 1100 ms and run 1 700 ms, so the timer's ticks at 1000 and 2000 find a run
    // in progress and the heartbeats decide.
    const durations = [1100, 700];
    const { log, task } = recorder((run) => durations[run] ?? 0);
    const poll = renderHook(() => usePoll(task, 1000), {});
    // 1400: 1400 ms after the start at 0, not busy: runs before the timer's next tick.
    // 2399: 999 ms after the start at 1400: nothing. 2400: exactly 1000 ms: runs.
    // 2800: 400 ms after the start at 2400, not busy: nothing. 3000: the timer.
    await runUntil(3000, [1400, 2399, 2400, 2800]);
    expect(log.starts).toEqual([0, 1400, 2400, 3000]);
    poll.unmount();
  });

  it("skips the new start's first run while the old run is in progress", async () => {
    const first = recorder(() => 1700);
    const second = recorder(() => 0);
    const poll = renderHook(({ task, dep }) => usePoll(task, 1000, [dep]), {
      task: first.task,
      dep: "a",
    });
    await runUntil(500);
    poll.rerender({ task: second.task, dep: "b" });
    // The new timer ticks at 1500 while the old run is in progress; the heartbeat at 1800 comes
    // after it ended and the new start has not run yet, so it runs at once.
    await runUntil(1800, [1800]);
    expect(first.log.starts).toEqual([0]);
    expect(first.log.ends).toEqual([1700]);
    expect(second.log.starts).toEqual([1800]);
    poll.unmount();
  });

  it("starts nothing after unmount and lets the run in progress finish", async () => {
    const { log, task } = recorder(() => 1500);
    const poll = renderHook(() => usePoll(task, 1000), {});
    await runUntil(200);
    poll.unmount();
    await runUntil(5000, [2000, 3000]);
    expect(log.starts).toEqual([0]);
    expect(log.ends).toEqual([1500]);
    expect(fake.listenerCount("heartbeat")).toBe(0);
  });

  it("keeps running on its timer when the event service refuses the subscription", async () => {
    fake.handle("plugin:event|listen", () => {
      throw "events unavailable";
    });
    const { log, task } = recorder(() => 0);
    const poll = renderHook(() => usePoll(task, 1000), {});
    await runUntil(2000);
    expect(log.starts).toEqual([0, 1000, 2000]);
    poll.unmount();
  });
});

describe("the polls' common grid", () => {
  it.each([
    // started at, interval, first tick
    [0, 1000, 1000],
    [300, 1000, 1000],
    [999, 1000, 1000],
    [1000, 1000, 2000],
    [0, 1500, 1500],
    [700, 1500, 2000],
    [1200, 1500, 2500],
    [300, 3000, 3000],
    [59_600, 60_000, 119_000],
  ])("a poll started at %i ms with a %i ms interval first ticks at %i", (now, interval, first) => {
    expect(firstPollTick(t0 + now, interval)).toBe(t0 + first);
  });

  it.each([
    // due, interval, asked at, next tick
    ["on time", 1000, 1000, 1003, 2000],
    ["a little late", 1000, 1000, 1900, 2000],
    ["late past the next tick, which is dropped", 1000, 1000, 2500, 3000],
    ["late by exactly one interval", 1000, 1000, 2000, 3000],
    ["three ticks missed", 2000, 2000, 8100, 10_000],
    ["fired early", 1000, 1000, 998, 2000],
    ["a 1.5 s poll, on the half second", 1500, 3000, 3001, 4500],
    ["the wall clock set back an hour", 1000, 3_601_000, 1300, 2000],
    ["the wall clock set forward an hour", 1000, 2000, 3_602_400, 3_603_000],
  ])("the tick after one %s", (_name, interval, due, now, next) => {
    expect(nextPollTick(t0 + due, interval, t0 + now)).toBe(t0 + next);
  });

  it("runs polls of other intervals and starts together on whole seconds", async () => {
    const starts = new Map<string, number[]>();
    const polls = (
      [
        ["2 s from 0", 2000, 0],
        ["1 s from 300 ms", 1000, 300],
        ["1 s from 700 ms", 1000, 700],
        ["3 s from 1200 ms", 3000, 1200],
      ] as const
    ).map(([name, interval, at]) => ({ name, interval, at }));
    const mounted = [];
    for (const { name, interval, at } of polls) {
      await runUntil(at);
      const runs: number[] = [];
      starts.set(name, runs);
      mounted.push(renderHook(() => usePoll(() => void runs.push(elapsed()), interval), {}));
    }
    await runUntil(6000);
    expect(Object.fromEntries(starts)).toEqual({
      "2 s from 0": [0, 2000, 4000, 6000],
      "1 s from 300 ms": [300, 1000, 2000, 3000, 4000, 5000, 6000],
      "1 s from 700 ms": [700, 1000, 2000, 3000, 4000, 5000, 6000],
      "3 s from 1200 ms": [1200, 4000],
    });
    for (const poll of mounted) poll.unmount();
  });

  it.each([
    ["back", -3_600_000],
    ["forward", 3_600_000],
  ])("keeps its rate when the wall clock is set %s an hour", async (_name, jump) => {
    const { log, task } = recorder(() => 0);
    const poll = renderHook(() => usePoll(task, 1000), {});
    await runUntil(2500);
    vi.setSystemTime(Date.now() + jump);
    await vi.advanceTimersByTimeAsync(5000);
    expect(log.starts.length).toBeGreaterThanOrEqual(7);
    expect(log.starts.length).toBeLessThanOrEqual(8);
    poll.unmount();
  });
});

describe("useRefreshTick", () => {
  it("bumps at most once a second, on the leading event of a burst", async () => {
    const tick = renderHook(() => useRefreshTick(), {});
    await vi.advanceTimersByTimeAsync(0);
    const timeline: [number, string, number][] = [
      [0, "overlay-shown", 1],
      [300, "overlay-shown", 1],
      [1200, "purchase", 2],
      [1900, "purchase", 2],
      [2199, "overlay-shown", 2],
      [2200, "overlay-shown", 3],
    ];
    for (const [at, event, expected] of timeline) {
      await runUntil(at);
      act(() => fake.emit(event));
      expect(tick.current, `${event} at ${at} ms`).toBe(expected);
    }
    tick.unmount();
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.listenerCount("purchase") + fake.listenerCount("overlay-shown")).toBe(0);
  });

  it("ignores every other event", async () => {
    const tick = renderHook(() => useRefreshTick(), {});
    await vi.advanceTimersByTimeAsync(0);
    act(() => fake.emit("heartbeat"));
    expect(tick.current).toBe(0);
    tick.unmount();
  });
});

describe("usePolledValue", () => {
  /** Mounts the hook counting renders; `set` hands it a poll's answer. */
  function mountCounting<T>(initial: T) {
    let renders = 0;
    let set!: (value: T) => void;
    const hook = renderHook(() => {
      renders++;
      const [value, hold] = usePolledValue(initial);
      set = hold;
      return value;
    }, {});
    return {
      hook,
      renders: () => renders,
      set: (value: T) => act(() => set(value)),
    };
  }

  it.each([
    ["an equal object", { gold: 500, items: [1001] }, { gold: 500, items: [1001] }, false],
    ["a changed field", { gold: 500, items: [1001] }, { gold: 650, items: [1001] }, true],
    ["null after a value", { gold: 500 }, null, true],
    ["a map with other entries", new Map([["Ahri", 1]]), new Map([["Ahri", 2]]), true],
    ["a set with other members", new Set(["a"]), new Set(["b"]), true],
    ["an equal map", new Map([["Ahri", 1]]), new Map([["Ahri", 1]]), false],
  ])("after a first answer, %s renders again: %s", (_name, first, second, again) => {
    const polled = mountCounting<unknown>(undefined);
    polled.set(first);
    const afterFirst = polled.renders();
    expect(polled.hook.current).toBe(first);
    polled.set(second);
    expect(polled.renders() > afterFirst).toBe(again);
    expect(polled.hook.current).toBe(again ? second : first);
    polled.hook.unmount();
  });

  it("compares each answer with the last one it took, not the first", () => {
    const polled = mountCounting<unknown>(null);
    polled.set({ gold: 500 });
    polled.set({ gold: 650 });
    const renders = polled.renders();
    polled.set({ gold: 650 });
    expect(polled.renders()).toBe(renders);
    polled.set({ gold: 500 });
    expect(polled.renders()).toBeGreaterThan(renders);
    expect(polled.hook.current).toEqual({ gold: 500 });
    polled.hook.unmount();
  });

  it("keeps an answer that cannot be written as JSON and drops one after unmount", () => {
    const polled = mountCounting<unknown>(null);
    polled.set({ big: 1n });
    expect(polled.hook.current).toEqual({ big: 1n });
    const renders = polled.renders();
    polled.set({ big: 1n });
    expect(polled.renders()).toBeGreaterThan(renders);
    polled.hook.unmount();
    expect(() => polled.set({ after: true })).not.toThrow();
  });
});
