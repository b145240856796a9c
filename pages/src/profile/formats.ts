// Time texts shared by the profile pages, and the guards for what comes from the statistics
// service.

/** Minutes as "m:ss", rounded to the nearest second first: 14.5 gives 14:30, 3.995 gives 4:00. */
export function formatClock(minutes: number): string {
  const seconds = Number.isFinite(minutes) ? Math.max(0, Math.round(minutes * 60)) : 0;
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** "m:ss" (or "m") to minutes; a text that is not a time gives 0. */
export function parseClock(text: unknown): number {
  const match = typeof text === "string" ? /^\s*(\d+)(?::(\d{1,2}))?\s*$/.exec(text) : null;
  if (!match) return 0;
  return Number(match[1]) + (match[2] === undefined ? 0 : Number(match[2]) / 60);
}

/** The list a reply holds, or an empty list when the field is missing or of another type. */
export function listOf<T>(value: T[] | null | undefined): T[] {
  return Array.isArray(value) ? value.filter((entry) => entry !== null && entry !== undefined) : [];
}

/** A finite number, else the fallback. */
export function numberOr<T>(value: unknown, fallback: T): number | T {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** A table's own entry for a key from outside; never one of the object prototype's names. */
export function ownEntry(
  table: Readonly<Record<string, string>>,
  key: unknown,
): string | undefined {
  return typeof key === "string" && Object.hasOwn(table, key) ? table[key] : undefined;
}

/** A whole number of at least 0 as the client gives ids and levels: a profile icon id the CDN
 * can have a picture for, a summoner level. */
export const isIconId = (id: unknown): id is number =>
  typeof id === "number" && Number.isSafeInteger(id) && id >= 0;
