// What a page computes while its window is hidden. A hidden page keeps only the state that must be
// right when it shows: the alerts' record of the enemies' items and levels, the minimap's clock
// and kill times (and the path key they give), and the build slot its next request asks for. It
// leaves every view until it is shown: the build panel's scoring, the advice, the lane table, the
// minimap's labels and path, the scouting's layout. The latest view it was offered is computed at
// once when the page is shown, before its first frame, so what shows is what an always-computing
// page would show. The polls and their requests go on as they are, shown or hidden.
//
// An offer names its inputs; inputs alike to the last offer's (each the same value) compute
// nothing, shown or hidden. The host hands back the value it held for a shared read whose answer
// did not change, so an unchanged live answer is neither parsed nor computed again.

import { useCallback, useEffect, useRef } from "preact/hooks";
import { reportCaught } from "../host/appHost";
import { pageShown } from "../host/pageVisibility";
import { usePolledValue } from "./usePoll";
import { sameInputs } from "./useLoad";

/** Hands a view to compute from its inputs; see `useShownValue`. */
export type OfferView<T> = (inputs: readonly unknown[], compute: () => T) => void;

/**
 * Holds a view computed from a poll's inputs, as `usePolledValue` holds a value. An offer whose
 * inputs are alike to the last one's does nothing. While the page is shown the view is computed
 * at once; while it is hidden only the latest offer is kept, and it is computed as soon as the
 * page is shown. A computation that throws holds `failed`, and its error is reported as a part
 * that could not render is.
 */
export function useShownValue<T>(initial: T, failed: T = initial): [T, OfferView<T>] {
  const [value, hold] = usePolledValue<T>(initial);
  const last = useRef<readonly unknown[] | null>(null);
  const pending = useRef<(() => T) | null>(null);
  const fallback = useRef(failed);
  const run = useCallback(
    (compute: () => T) => {
      let next: T;
      try {
        next = compute();
      } catch (error) {
        reportCaught(error);
        next = fallback.current;
      }
      hold(next);
    },
    [hold],
  );
  useEffect(() => {
    const follow = () => {
      const compute = pending.current;
      if (compute === null || !pageShown()) return;
      pending.current = null;
      run(compute);
    };
    document.addEventListener("visibilitychange", follow);
    follow(); // shown between an offer and the subscription
    return () => document.removeEventListener("visibilitychange", follow);
  }, [run]);
  const offer = useCallback<OfferView<T>>(
    (inputs, compute) => {
      if (last.current !== null && sameInputs(last.current, inputs)) return;
      last.current = inputs;
      if (pageShown()) {
        pending.current = null;
        run(compute);
      } else {
        pending.current = compute;
      }
    },
    [run],
  );
  return [value, offer];
}

/**
 * The result of `compute` for the latest arguments, computed again only when one of them is no
 * longer the same value: for the state a poll keeps whose inputs often come back unchanged.
 */
export function lastResult<A extends readonly unknown[], R>(
  compute: (...args: A) => R,
): (...args: A) => R {
  let held: { args: A; result: R } | null = null;
  return (...args: A) => {
    if (held === null || !sameInputs(held.args, args)) held = { args, result: compute(...args) };
    return held.result;
  };
}
