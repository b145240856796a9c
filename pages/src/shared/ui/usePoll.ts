// Polling and refresh hooks: a fixed-interval poll that never overlaps itself and also runs on
// "heartbeat" once its interval has passed, the value a poll holds (an unchanged answer renders
// nothing), and a refresh counter bumped by the overlay events.

import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { hostEvents, listen, type Unlisten } from "../host/commands";
import { useKeyed, useMounted } from "./useLoad";

const refreshEvents = [hostEvents.overlayShown, hostEvents.purchase];
const refreshThrottleMs = 1000;

/**
 * Every poll's timer ticks on this common grid of the wall clock, in every page: polls due in the
 * same second, in all the pages of one web process, fire together, so that they wake the process
 * once and their shared reads go out as one call.
 */
export const pollGridMs = 1000;

/**
 * The step of a poll's own ticks on the grid: the largest that divides both its interval and the
 * grid, so that every tick falls on the grid or on an even part of it (a 1.5 s poll on whole and
 * half seconds in turn).
 */
function gridOf(intervalMs: number): number {
  let [a, b] = [Math.round(intervalMs), pollGridMs];
  while (b > 0) [a, b] = [b, a % b];
  return Math.max(1, a);
}

/**
 * The first timer tick of a poll started at `now`: the last point of its step on the grid that is
 * at most its interval away, so the first gap is never longer than the interval and at most one
 * step shorter.
 */
export function firstPollTick(now: number, intervalMs: number): number {
  const step = gridOf(intervalMs);
  return Math.floor((now + intervalMs) / step) * step;
}

/**
 * The tick after the one due at `due`, asked at `now`: one interval on. Ticks that passed while
 * the page could not run are dropped, not made up, and the rest stay on the grid; a wall clock
 * set back by more than a grid step starts afresh from `now`, so the poll never waits for the
 * clock to catch up.
 */
export function nextPollTick(due: number, intervalMs: number, now: number): number {
  let next = due + intervalMs;
  if (next <= now) next += (Math.floor((now - next) / intervalMs) + 1) * intervalMs;
  if (next - now > intervalMs + gridOf(intervalMs)) return firstPollTick(now, intervalMs);
  return next;
}

/** Subscribes by name; a failed subscription leaves nothing to undo. */
function subscribe(event: string, handler: () => void): Promise<Unlisten | null> {
  return listen(event, handler).catch(() => null);
}

/** Unsubscribes once the subscription is in place; failures are ignored. */
function unsubscribe(subscription: Promise<Unlisten | null>): void {
  void subscription.then((unlisten) => {
    try {
      unlisten?.();
    } catch {
      // Nothing left to do for a subscription that will not go away.
    }
  });
}

/**
 * Calls `tick` every `intervalMs` from `firstPollTick` on, each tick aimed at its point of the
 * grid anew, so that the timers of all pages stay together; gives the function that stops it.
 */
export function everyOnGrid(intervalMs: number, tick: () => void): () => void {
  let due = firstPollTick(Date.now(), intervalMs);
  let timer: ReturnType<typeof setTimeout>;
  const arm = () => {
    timer = setTimeout(fire, Math.max(0, due - Date.now()));
  };
  const fire = () => {
    tick();
    due = nextPollTick(due, intervalMs, Date.now());
    arm();
  };
  arm();
  return () => clearTimeout(timer);
}

/**
 * Runs `task` at mount, every `intervalMs` (on the common grid, `everyOnGrid`), and on each
 * "heartbeat" that comes at least `intervalMs` after the start of the last run; restarts when an
 * element of `deps` changes.
 * Never two runs at once, across restarts too. The task's failures are not caught.
 */
export function usePoll(
  task: () => unknown,
  intervalMs: number,
  deps: readonly unknown[] = [],
): void {
  const busy = useRef(false);
  const { version, begin } = useKeyed(deps);
  // The task and interval of the latest render; each start takes them as they are then, and
  // keeps them until the next start.
  const latest = useRef({ task, intervalMs });
  latest.current = { task, intervalMs };
  useEffect(() => {
    const { task, intervalMs } = latest.current;
    const still = begin();
    let lastStart = Number.NEGATIVE_INFINITY;
    const run = async () => {
      if (busy.current || !still()) return;
      busy.current = true;
      lastStart = Date.now();
      try {
        await task();
      } finally {
        busy.current = false;
      }
    };
    void run();
    const stopTimer = everyOnGrid(intervalMs, () => void run());
    const heartbeat = subscribe(hostEvents.heartbeat, () => {
      if (Date.now() - lastStart >= intervalMs) void run();
    });
    return () => {
      stopTimer();
      unsubscribe(heartbeat);
    };
  }, [version, begin]);
}

/** Maps and sets written as their entries, so that two with different contents never match. */
function entriesOf(_key: string, value: unknown): unknown {
  if (value instanceof Map) return { map: [...value.entries()] };
  if (value instanceof Set) return { set: [...value.values()] };
  return value;
}

/** Stands for a value that cannot be written as JSON (a cycle or a big integer). */
const unwritable = Symbol("unwritable");

/** A poll result as JSON text (maps and sets by their entries). */
function jsonText(value: unknown): string | undefined | typeof unwritable {
  try {
    return JSON.stringify(value, entriesOf);
  } catch {
    return unwritable;
  }
}

/** Whether two poll results are alike as JSON (maps and sets by their entries). */
export function sameJson(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  const text = jsonText(a);
  return text !== unwritable && text === jsonText(b); // one that cannot be written never matches
}

/**
 * Holds a poll's latest value. A value alike as JSON to the one held keeps the one held, so an
 * unchanged answer renders nothing; a value that arrives after unmount is dropped. The held
 * value's text is kept beside it, so each answer is written out once, not twice.
 */
export function usePolledValue<T>(initial: T): [T, (value: T) => void] {
  const [value, setValue] = useState(initial);
  const held = useRef<{ value: T; text?: ReturnType<typeof jsonText> }>({ value: initial });
  const mounted = useMounted();
  const hold = useCallback(
    (next: T) => {
      if (!mounted() || Object.is(held.current.value, next)) return;
      if (!("text" in held.current)) held.current.text = jsonText(held.current.value);
      const text = jsonText(next);
      if (text !== unwritable && text === held.current.text) return;
      held.current = { value: next, text };
      setValue(() => next);
    },
    [mounted],
  );
  return [value, hold];
}

/** A counter that "overlay-shown" and "purchase" bump, at most once a second. */
export function useRefreshTick(): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    let lastBump = Number.NEGATIVE_INFINITY;
    const bump = () => {
      const now = Date.now();
      if (now - lastBump < refreshThrottleMs) return;
      lastBump = now;
      setTick((t) => t + 1);
    };
    const subscriptions = refreshEvents.map((event) => subscribe(event, bump));
    return () => subscriptions.forEach(unsubscribe);
  }, []);
  return tick;
}
