// The main page's log: lines go to the native log file, and ERROR lines out as error reports.

import { reportError } from "./appHost";
import { appCommands, callApp } from "./commands";

export type LogLevel = "INFO" | "ERROR";

/** A failure as a line of text: an error's message, else the thrown value as text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Writes one line to the log file; nothing is awaited and failures are ignored. With `once`
 * the host writes the line the first time only, whichever page of the program sends it again. */
export function writeLog(level: LogLevel, message: string, once = false): void {
  callApp(appCommands.writeLog, once ? { level, message, once } : { level, message }).catch(
    () => undefined,
  );
  if (level !== "ERROR") return;
  try {
    reportError(location.pathname, message);
  } catch {
    // Reporting is best effort.
  }
}

/** The log file's full path, or null when there is none or the host cannot tell. */
export async function getLogPath(): Promise<string | null> {
  try {
    const path = await callApp<unknown>(appCommands.logPath);
    return typeof path === "string" ? path : null;
  } catch {
    return null;
  }
}
