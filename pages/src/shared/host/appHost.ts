// What every page shares of the native side and the desktop shell: error reports to the
// statistics web API, the shell preferences, start with Windows and the updater.

import { appCommands, autostart, callApp, checkUpdate, relaunch, type Update } from "./commands";
import { appVersion } from "./deployment";
import { labelOfPath } from "./hostPage";
import { statsBaseUrl } from "./statsAddress";

/** The body of one error report. */
export interface ErrorReport {
  version: string;
  window: string;
  message: string;
  stack?: string;
}

/** The shell preferences the main page pushes. */
export interface Prefs {
  trayOnClose: boolean;
  openOnLeague: boolean;
}

/** The result of an update check: the offered update, and whether the check itself failed. */
export interface UpdateCheck {
  update: Update | null;
  failed: boolean;
}

const maxReports = 10;
const keyLength = 200;
const messageLength = 500;
const stackLength = 2000;
const updateCheckTimeoutMs = 20000;
const midGamePhases = new Set(["ChampSelect", "GameStart", "InProgress", "Reconnect"]);

// First 200 characters of every message reported during this page load.
const reportKeys = new Set<string>();

/** Sends one error report, unless its message was sent already or ten have been sent. */
export function reportError(windowLabel: string, message: string, stack?: string): void {
  const key = message.slice(0, keyLength);
  if (reportKeys.has(key) || reportKeys.size >= maxReports) return;
  reportKeys.add(key);
  const report: ErrorReport = {
    version: appVersion,
    window: windowLabel,
    message: message.slice(0, messageLength),
  };
  if (stack) report.stack = stack.slice(0, stackLength);
  try {
    fetch(`${statsBaseUrl()}/api/errors`, {
      method: "POST",
      headers: { "Content-Type": "text/plain" },
      body: JSON.stringify(report),
    }).catch(() => undefined);
  } catch {
    // A report that cannot even be started is dropped like a failed one.
  }
}

/** Text of any thrown value; never throws itself. */
function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function stackOf(value: unknown): string | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  try {
    const stack = (value as { stack?: unknown }).stack;
    return typeof stack === "string" ? stack : undefined;
  } catch {
    return undefined;
  }
}

/** Reports the page's uncaught errors and unhandled rejections under the window label. */
export function installErrorReporting(label: string): void {
  window.addEventListener("error", (event: ErrorEvent) => {
    const message = event.message ? event.message : textOf(event.error);
    reportError(label, message, stackOf(event.error));
  });
  window.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    reportThrown(label, event.reason);
  });
}

/** Reports a thrown value as an unhandled rejection is reported: an error's message and stack,
 * anything else as text. */
export function reportThrown(label: string, thrown: unknown): void {
  if (thrown instanceof Error) reportError(label, textOf(thrown.message), stackOf(thrown));
  else reportError(label, textOf(thrown));
}

/** Reports a throw the page caught and went on from (a part that could not render, a view that
 * could not be computed), as an unhandled rejection is reported, under the page's window. */
export function reportCaught(thrown: unknown): void {
  reportThrown(labelOfPath(location.pathname), thrown);
}

export function setShellPrefs(prefs: Prefs): Promise<void> {
  return callApp<void>(appCommands.setShellPrefs, { prefs });
}

/** Whether the start-with-Windows entry is enabled; false when the shell cannot tell. */
export async function getStartWithWindows(): Promise<boolean> {
  try {
    return (await autostart.isEnabled()) === true;
  } catch {
    return false;
  }
}

export function setStartWithWindows(on: boolean): Promise<void> {
  return on ? autostart.enable() : autostart.disable();
}

/** Asks the updater for a newer version; never fails. */
export async function checkForUpdateOrError(): Promise<UpdateCheck> {
  try {
    return { update: await checkUpdate(updateCheckTimeoutMs), failed: false };
  } catch {
    return { update: null, failed: true };
  }
}

/** The offered update, or null (none offered, or the check failed). */
export async function checkForUpdate(): Promise<Update | null> {
  return (await checkForUpdateOrError()).update;
}

/** Whether the League client's phase is one in which an update must wait. */
export function isMidGame(phase: string | null | undefined): boolean {
  return phase != null && midGamePhases.has(phase);
}

/** Downloads and installs the update, reporting progress from 0 to 1, then restarts. */
export async function installUpdate(
  update: Update,
  onProgress: (fraction: number) => void,
): Promise<void> {
  let total = 0;
  let received = 0;
  await update.downloadAndInstall((event) => {
    if (event.event === "Started") {
      total = event.data.contentLength ?? 0;
    } else if (event.event === "Progress") {
      received += event.data.chunkLength;
      if (total !== 0) onProgress(Math.min(1, received / total));
    }
  });
  await relaunch();
}
