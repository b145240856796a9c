// Time texts shared by the profile pages, and the guards for what comes from the statistics
// service.
import { figureOrZero } from "../shared/ui/numberFormats";

/** Minutes as "m:ss", rounded to the nearest second first: 14.5 gives 14:30, 3.995 gives 4:00. */
export function formatClock(minutes: number): string {
  const seconds = Math.max(0, Math.round(figureOrZero(minutes) * 60));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** "m:ss" (or "m") to minutes; a text that is not a time gives 0. */
export function parseClock(text: unknown): number {
  const match = typeof text === "string" ? /^\s*(\d+)(?::(\d{1,2}))?\s*$/.exec(text) : null;
  if (!match) return 0;
  return Number(match[1]) + (match[2] === undefined ? 0 : Number(match[2]) / 60);
}

/** A whole number of at least 0 as the client gives ids and levels: a profile icon id the CDN
 * can have a picture for, a summoner level. */
export const isIconId = (id: unknown): id is number =>
  typeof id === "number" && Number.isSafeInteger(id) && id >= 0;
