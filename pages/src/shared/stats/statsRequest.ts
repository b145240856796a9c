// The requests to the statistics service: timed JSON requests with a cap on
// the answer's size, the five-minute request cache and query strings. No request rejects: a
// failure is `statsUnreachable` (a 404 is an answer without data, null), never an empty answer.
import { statsBaseUrl } from "../host/statsAddress";

export const statsCacheMs = 300_000;

const defaultTimeoutMs = 4_000;

export type Reply = { ok: true; body: unknown } | { ok: false; status: number | null };

/** The answer of a fetcher whose request failed: the service is down, unreachable, timed out,
 * answered with an error or sent what cannot be read. Never an empty answer. */
export interface StatsUnreachable {
  readonly unreachable: true;
}

export const statsUnreachable: StatsUnreachable = Object.freeze({ unreachable: true });

export function isUnreachable(value: unknown): value is StatsUnreachable {
  return value === statsUnreachable;
}

/** What every screen says when the statistics service could not be reached. */
export const statsUnreachableText = "Could not reach the statistics service.";

/** A fetcher's answer: the record, null when the service has none, or the failure. */
export type StatsAnswer<T> = T | null | StatsUnreachable;

/** A failed reply as a fetcher gives it: a 404 is an answer without data, the rest failures. */
export function failureOf(reply: { status: number | null }): null | StatsUnreachable {
  return reply.status === 404 ? null : statsUnreachable;
}

/** The largest answer read: no answer of the service comes near, and a bigger one would hold a
 * page up for seconds. Larger answers are refused as failed ones. */
export const maxAnswerBytes = 4 * 1024 * 1024;

/** The answer's body as text, or null when it is larger than the cap; reading stops there. */
async function cappedText(response: Response): Promise<string | null> {
  const declared = Number(response.headers.get("content-length"));
  if (declared > maxAnswerBytes) return null;
  const reader = response.body?.getReader();
  if (!reader) {
    const text = await response.text();
    return text.length > maxAnswerBytes ? null : text;
  }
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > maxAnswerBytes) {
      void reader.cancel().catch(() => undefined);
      return null;
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(bytes);
}

/** One GET; the time-out covers the whole exchange, the body included. Never rejects. */
export async function request(path: string, timeoutMs: number): Promise<Reply> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(statsBaseUrl() + path, { signal: controller.signal });
    if (!response.ok) return { ok: false, status: response.status };
    const text = await cappedText(response);
    if (text === null) {
      console.warn(`The statistics service's answer to ${path} is over ${maxAnswerBytes} bytes`);
      return { ok: false, status: null };
    }
    return { ok: true, body: JSON.parse(text) };
  } catch {
    return { ok: false, status: null };
  } finally {
    clearTimeout(timer);
  }
}

/** The parsed reply of a GET of base address plus path; null for a 404, `statsUnreachable` for
 * any other failure. */
export async function getJson<T = unknown>(
  path: string,
  timeoutMs = defaultTimeoutMs,
): Promise<StatsAnswer<T>> {
  const reply = await request(path, timeoutMs);
  return reply.ok ? (reply.body as T) : failureOf(reply);
}

interface CacheEntry {
  at: number;
  value: Promise<unknown>;
}

const statsCache = new Map<string, CacheEntry>();

/** `getJson` through the five-minute cache: pending requests are shared, failures and empty
 * answers forgotten. */
export function getCached<T = unknown>(path: string): Promise<StatsAnswer<T>> {
  const now = Date.now();
  const hit = statsCache.get(path);
  if (hit && now - hit.at < statsCacheMs) return hit.value as Promise<StatsAnswer<T>>;
  const value: Promise<StatsAnswer<T>> = getJson<T>(path).then((reply) => {
    const kept = reply !== null && !isUnreachable(reply);
    if (!kept && statsCache.get(path)?.value === value) statsCache.delete(path);
    return reply;
  });
  statsCache.set(path, { at: now, value });
  return value;
}

export type QueryValue = string | number | null | undefined;

/** "?k=v&..." in the given order, leaving out absent, empty and zero values; or "". */
export function queryString(fields: Record<string, QueryValue>): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(fields)) {
    if (value === null || value === undefined || value === "") continue;
    if (typeof value === "number" && (value === 0 || Number.isNaN(value))) continue;
    parts.push(`${key}=${encodeURIComponent(String(value))}`);
  }
  return parts.length ? `?${parts.join("&")}` : "";
}
