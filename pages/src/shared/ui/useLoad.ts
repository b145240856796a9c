// The pages' one guard against late answers, and the one load built on it. A load runs for a
// list of keys; its answer is shown only while the keys are those it ran for and the component
// is mounted, and only if no later run of it started. A failure is an outcome like an answer,
// never thrown into the page.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

/** What a load gave: its value, or what it failed with. */
export type Outcome<T> = { ok: true; value: T } | { ok: false; error: unknown };

/** The outcome of `work`, whether it returns, rejects or throws. */
export async function outcomeOf<T>(work: () => T | Promise<T>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await work() };
  } catch (error) {
    return { ok: false, error };
  }
}

/** Whether two lists of inputs (a load's keys, a view's inputs) are alike: as many, each the same
 * value. */
export function sameInputs(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

export interface Keyed {
  /** Changes when an element of the keys changes (by `Object.is`): what an effect that runs
   * for the keys depends on. */
  version: number;
  /** At the start of some work: a check that holds until the keys change or the component
   * unmounts. Stable across renders. */
  begin: () => () => boolean;
}

/**
 * The keys a component's work belongs to. A change is seen by the render that brings it, so an
 * answer that comes between that render and its effects is already stale.
 */
export function useKeyed(keys: readonly unknown[]): Keyed {
  const held = useRef({ keys, version: 0, mounted: true });
  if (!sameInputs(held.current.keys, keys)) {
    held.current = { keys, version: held.current.version + 1, mounted: true };
  }
  useEffect(
    () => () => {
      held.current.mounted = false;
    },
    [],
  );
  const begin = useCallback(() => {
    const started = held.current;
    return () => started === held.current && started.mounted;
  }, []);
  return { version: held.current.version, begin };
}

/** Whether the component is still mounted, for work that ends after it may have gone. */
export function useMounted(): () => boolean {
  const { begin } = useKeyed([]);
  const [mounted] = useState(begin);
  return mounted;
}

export interface Loaded<T> {
  /** The outcome shown: the latest for the current keys, null before it comes; with `keep`,
   * the one before stays until it comes. */
  outcome: Outcome<T> | null;
  /** Whether a load for the current keys runs and none of theirs has come yet. */
  loading: boolean;
  /** Loads again now for the same keys, keeping the shown outcome until the new one comes;
   * gives that outcome, or null when there is nothing to load. */
  retry: () => Promise<Outcome<T> | null>;
}

/**
 * Runs `load` when the component mounts and again whenever an element of `keys` changes; null
 * loads nothing. `load` is read at the start of each run, so it may close over anything the
 * keys stand for. Only the latest run's outcome is shown: one for keys since changed, from
 * before an unmount or overtaken by a retry is dropped.
 */
export function useLoad<T>(
  load: (() => Promise<T>) | null,
  keys: readonly unknown[],
  { keep = false } = {},
): Loaded<T> {
  const { version, begin } = useKeyed(keys);
  const [shown, setShown] = useState<{ version: number; outcome: Outcome<T> } | null>(null);
  const latest = useRef({ load, version, run: 0 });
  latest.current.load = load;
  latest.current.version = version;

  const run = useCallback(async (): Promise<Outcome<T> | null> => {
    const { load: current, version: at } = latest.current;
    if (!current) return null;
    const still = begin();
    const number = ++latest.current.run;
    const outcome = await outcomeOf(current);
    if (still() && number === latest.current.run) setShown({ version: at, outcome });
    return outcome;
  }, [begin]);

  useEffect(() => {
    void run();
  }, [version, run]);

  const current = shown !== null && shown.version === version;
  const outcome = shown !== null && (current || keep) ? shown.outcome : null;
  return { outcome, loading: load !== null && !current, retry: run };
}
