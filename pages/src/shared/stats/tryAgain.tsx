// Failures a player can see and try again: the try the player asked for, shown while it runs and
// with its result after, and the one notice of a statistics service that could not be reached.
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import {
  isUnreachable,
  statsUnreachable,
  statsUnreachableText,
  type StatsAnswer,
} from "./statsRequest";
import { type ManualTry, triedText } from "../ui/tryAgainText";
import { useLoad, useMounted } from "../ui/useLoad";

/** How long "Trying again…" stays at least: offline a try fails within milliseconds, too fast
 * for the player to see that the button did anything. */
export const tryAgainShownMs = 600;

/**
 * A try the player asks for: "trying" for at least `tryAgainShownMs`, then null when `run`
 * gave true (the screen shows what it got) or "failed" with the time of the try.
 */
export function useManualTry(run: () => Promise<boolean>): [ManualTry | null, () => void] {
  const [manual, setManual] = useState<ManualTry | null>(null);
  const mounted = useMounted();
  const tryAgain = () => {
    setManual({ state: "trying" });
    const shown = new Promise((done) => setTimeout(done, tryAgainShownMs));
    const worked = run().catch(() => false);
    void Promise.all([worked, shown]).then(([ok]) => {
      if (mounted()) setManual(ok ? null : { state: "failed", at: Date.now() });
    });
  };
  return [manual, tryAgain];
}

export function TryAgainButton(props: { manual: ManualTry | null; onClick: () => void }) {
  const trying = props.manual?.state === "trying";
  return (
    <button type="button" onClick={props.onClick} disabled={trying}>
      {trying ? "Trying again…" : "Try again"}
    </button>
  );
}

/**
 * The statistics service could not be reached. With `retry` (a new ask that gives whether it
 * reached the service) the player can try again; without, the screen asks again on its own and
 * says so. `children` tell what the screen still shows without the service.
 */
export function StatsUnreachableNotice(props: {
  retry?: () => Promise<boolean>;
  children?: ComponentChildren;
}) {
  const { retry } = props;
  const [manual, tryAgain] = useManualTry(retry ?? (async () => false));
  const trying = manual?.state === "trying";
  return (
    <div class="stats-unreachable" role="status">
      <p>
        {trying
          ? "Trying again to reach the statistics service…"
          : `${statsUnreachableText}${triedText(manual)}${retry ? "" : " Brindleway keeps trying."}`}
        {props.children && !trying && <> {props.children}</>}
      </p>
      {retry && <TryAgainButton manual={manual} onClick={tryAgain} />}
    </div>
  );
}

/** An answer of the statistics service a screen still waits for. */
export const statsLoading = Symbol("loading");

export type LoadedAnswer<T> = StatsAnswer<T> | typeof statsLoading;

/**
 * One request of a screen to the statistics service, made again when `deps` change: the answer
 * (`statsLoading` meanwhile, null when `ask` is null and nothing is asked), and a retry that
 * asks again now, keeping the shown answer until the new one comes, and gives whether the
 * service answered. Only the latest request's answer is applied. With `keep` a change of
 * `deps` also keeps the shown answer until the new one comes.
 */
export function useStatsAnswer<T>(
  ask: (() => Promise<StatsAnswer<T>>) | null,
  deps: readonly unknown[],
  { keep = false } = {},
): [LoadedAnswer<T>, () => Promise<boolean>] {
  const { outcome, retry } = useLoad(ask, deps, { keep });
  // The client never rejects; were it to, that is a request that failed.
  const answer = outcome === null ? statsLoading : outcome.ok ? outcome.value : statsUnreachable;
  const again = async () => {
    const got = await retry();
    return got === null || (got.ok && !isUnreachable(got.value));
  };
  return [ask === null ? null : answer, again];
}
