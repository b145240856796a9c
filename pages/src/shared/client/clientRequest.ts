// The pages' door to the League client: one request through the host, its failures as the
// player reads them and as the callers tell them apart, ids as path segments, and the queue that
// runs one write after another.
import { appCommands, callApp } from "../host/commands";
import { isRecord } from "../basics/records";

/** Sends one request to the League client's local API; rejects with the host's error text. */
export function lcuRequest<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  return callApp<T>(appCommands.lcuRequest, { method, path, body: body ?? null });
}

export const errorText = (error: unknown) => String(error);

const statusLine = /^\d{3} [^:\n]*: /;

/**
 * A failure as the player reads it: where the client answered with its JSON error, the error's
 * `message`; otherwise the whole text (which the log always keeps).
 */
export function clientMessage(failure: unknown): string {
  if (failure instanceof CheckedFailure) {
    return `${clientMessage(failure.failure)} ${failure.outcome}`;
  }
  const text = failure instanceof Error ? failure.message : String(failure);
  const head = statusLine.exec(text);
  if (!head) return text;
  try {
    const body: unknown = JSON.parse(text.slice(head[0].length));
    const message = isRecord(body) ? body.message : undefined;
    if (typeof message === "string" && message.trim() !== "") return message.trim();
  } catch {
    // Not the client's JSON error: the text stands as it is.
  }
  return text;
}

/** True when the client had no one to hand the request to yet; worth one retry. */
export function isNoActiveDelegate(error: unknown): boolean {
  return errorText(error).toLowerCase().includes("no active delegate");
}

/**
 * True when the host says that none of the request went out, so the client cannot have acted on
 * it: no client was found, the request was not valid, or the program had no room to send it. A
 * failure without an answer (a time-out, a dropped connection) may have been carried out.
 */
export function neverSent(error: unknown): boolean {
  const text = errorText(error);
  return (
    text === "League client not running" ||
    text === "invalid HTTP method" ||
    text.startsWith("invalid path: ") ||
    text.startsWith("League client request not sent: ")
  );
}

/** True when the client does not know the path. */
export function isMissingEndpoint(error: unknown): boolean {
  const text = errorText(error);
  return text.includes("Invalid URI format") || text.includes("RESOURCE_NOT_FOUND");
}

/** An id as a League client path segment; refuses anything but a non-negative integer. */
export function idSegment(value: unknown, what: string): string {
  if (typeof value !== "number" || !Number.isSafeInteger(value)) {
    throw new Error(`${what} is not an integer: ${String(value)}`);
  }
  if (value < 0) throw new Error(`${what} is not a valid id: ${value}`);
  return String(value);
}

/** Runs tasks one after another, each starting when the one before has settled. */
export function serialQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(task: () => Promise<T>): Promise<T> => {
    const run = tail.then(() => task());
    tail = run.catch(() => undefined);
    return run;
  };
}

/**
 * A write that failed, with what a read-back found the client to hold afterwards; `lost` when
 * what the write replaced may be gone from the client.
 */
export class CheckedFailure extends Error {
  constructor(
    readonly failure: unknown,
    readonly outcome: string,
    readonly lost = false,
  ) {
    super(`${errorText(failure)} ${outcome}`);
  }
}
