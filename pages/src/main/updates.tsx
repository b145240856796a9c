// The update banner at the top of every tab and the Settings tab's "Check for updates" button.
import { formatPercentMathRound } from "../shared/ui/numberFormats";
import { useEffect, useRef, useState } from "preact/hooks";
import {
  checkForUpdate,
  checkForUpdateOrError,
  installUpdate,
  isMidGame,
} from "../shared/host/appHost";
import type { Update } from "../shared/host/commands";
import { writeLog } from "../shared/host/pageLog";
import { thrownText } from "../shared/basics/records";
import { useMounted } from "../shared/ui/useLoad";
import { everyOnGrid } from "../shared/ui/usePoll";
import "./settings.css";

export const updateCheckIntervalMs = 10_000;
export const updateFoundEvent = "update-found";
/** The host's refusal to update a copy that the system's package manager installed. */
export const packageManagedInstall =
  "Installed by the system's package manager: update Brindleway with it.";

function statusText(
  failure: string | null,
  deferred: boolean,
  progress: number | null,
  midGame: boolean,
): string {
  if (failure === packageManagedInstall) return failure;
  if (failure !== null) return "The update didn't install. Try again.";
  if (deferred) return "Updates as soon as your game ends.";
  if (progress === null) {
    return midGame
      ? "You're in a game: it'll update after, so nothing interrupts you."
      : "Restarts the app in a few seconds.";
  }
  if (progress < 1) return `Downloading… ${formatPercentMathRound(progress)}`;
  return "Installing… Brindleway reopens in a moment.";
}

function buttonText(deferred: boolean, progress: number | null, midGame: boolean): string {
  if (deferred) return "After your game";
  if (progress !== null) return "Updating…";
  return midGame ? "Update after game" : "Update";
}

/** Checks now and every 10 s, never two checks at once; a found update is never withdrawn. */
function useFoundUpdate(): [Update | null, (update: Update) => void] {
  const [update, setUpdate] = useState<Update | null>(null);
  const keep = (found: Update) =>
    setUpdate((shown) => (shown && shown.version === found.version ? shown : found));
  const mounted = useMounted();
  useEffect(() => {
    let busy = false;
    const check = async () => {
      if (busy) return;
      busy = true;
      const found = await checkForUpdate();
      busy = false;
      if (found && mounted()) keep(found);
    };
    void check();
    // On the polls' grid, so that a check wakes the web process with the polls due then.
    const stopTimer = everyOnGrid(updateCheckIntervalMs, () => void check());
    const onFound = (event: Event) => {
      const found = (event as CustomEvent<Update>).detail;
      if (found) setUpdate(found);
    };
    window.addEventListener(updateFoundEvent, onFound);
    return () => {
      stopTimer();
      window.removeEventListener(updateFoundEvent, onFound);
    };
  }, [mounted]);
  return [update, setUpdate];
}

export function UpdateBanner(props: { phase: string | null }) {
  const [update, setUpdate] = useFoundUpdate();
  const [progress, setProgress] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [deferred, setDeferred] = useState(false);
  const midGame = isMidGame(props.phase);
  const started = useRef(false);

  const start = async () => {
    if (!update) return;
    if (midGame) return setDeferred(true);
    if (started.current) return;
    started.current = true;
    setFailure(null);
    setProgress(0);
    const latest = (await checkForUpdate()) ?? update;
    if (latest.version !== update.version) setUpdate(latest);
    try {
      await installUpdate(latest, setProgress);
    } catch (reason) {
      writeLog("ERROR", `Update to ${latest.version} failed: ${thrownText(reason)}`);
      started.current = false;
      setProgress(null);
      setFailure(thrownText(reason));
    }
  };

  // After every render: a booked update starts as soon as the game is over, with this render's
  // start. It acts only when its condition holds, so it cannot loop.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  useEffect(() => {
    if (deferred && !midGame && progress === null) {
      setDeferred(false);
      void start();
    }
  });

  if (!update) return null;
  return (
    <div class="update-banner">
      <div>
        <strong>Brindleway {update.version} is ready</strong>
        <span>{statusText(failure, deferred, progress, midGame)}</span>
      </div>
      <button
        type="button"
        disabled={progress !== null || deferred || failure === packageManagedInstall}
        onClick={() => void start()}
      >
        {buttonText(deferred, progress, midGame)}
      </button>
    </div>
  );
}

type CheckState = "idle" | "checking" | "latest" | "found" | "offline";

const checkLabels: Readonly<Record<CheckState, string>> = {
  idle: "Check for updates",
  checking: "Checking…",
  latest: "Up to date ✓",
  found: "Update found ↑",
  offline: "Couldn't check",
};

export function CheckForUpdatesButton() {
  const [state, setState] = useState<CheckState>("idle");
  const check = async () => {
    setState("checking");
    const { update, failed } = await checkForUpdateOrError();
    if (update) {
      setState("found");
      window.dispatchEvent(new CustomEvent(updateFoundEvent, { detail: update }));
    } else {
      setState(failed ? "offline" : "latest");
    }
  };
  return (
    <button
      type="button"
      class="check-updates"
      disabled={state === "checking"}
      onClick={() => void check()}
    >
      {checkLabels[state]}
    </button>
  );
}
