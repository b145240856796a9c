// The ranked Solo/Duo standing over time, kept in web storage, and the scale that turns a rank
// into one number. The League client gives only the current rank, so the history is our own.
import { figure } from "../ui/numberFormats";

/** Web-storage key of the history: a JSON array of LpEntry, oldest first. */
export const lpHistoryKey = "lpHistory";
export const lpHistoryLimit = 300;

export interface LpEntry {
  /** Milliseconds since the Unix epoch. */
  at: number;
  tier: string;
  division: string;
  lp: number;
}

export const rankTiers: readonly string[] = [
  "IRON",
  "BRONZE",
  "SILVER",
  "GOLD",
  "PLATINUM",
  "EMERALD",
  "DIAMOND",
];
export const rankDivisions: readonly string[] = ["IV", "III", "II", "I"];
/** The value of Master 0 LP; Master, Grandmaster and Challenger share the scale above it. */
export const masterBase = 2800;
const apexTiers = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

function isEntry(entry: unknown): entry is LpEntry {
  if (typeof entry !== "object" || entry === null) return false;
  const e = entry as Record<string, unknown>;
  return typeof e.tier === "string" && typeof e.division === "string" && figure(e.lp) !== null;
}

/** A rank as one number (100 a division, 400 a tier); null for no rank or a damaged entry. */
export function lpValue(entry: unknown): number | null {
  if (!isEntry(entry)) return null;
  if (apexTiers.has(entry.tier)) return masterBase + entry.lp;
  const tier = rankTiers.indexOf(entry.tier);
  const division = rankDivisions.indexOf(entry.division);
  if (tier < 0 || division < 0) return null;
  return tier * 400 + division * 100 + Math.min(entry.lp, 100);
}

const titleCase = (word: string): string => word.charAt(0) + word.slice(1).toLowerCase();

/** The tier a value lies in: "Gold", or "Master" from 2800 up. */
export function lpTierLabel(value: number): string {
  if (value >= masterBase) return "Master";
  return titleCase(rankTiers[Math.floor(Math.max(0, value) / 400)] ?? rankTiers[0]);
}

/** The rank a value stands for: "Gold II", or "Master" from 2800 up. */
export function lpLabel(value: number): string {
  if (value >= masterBase) return "Master";
  const v = Math.max(0, value);
  return `${lpTierLabel(v)} ${rankDivisions[Math.floor((v % 400) / 100)]}`;
}

/** The rank an entry holds, from its own tier and division: Gold I at 100 LP is "Gold I", though
 * its value equals Platinum IV 0 LP's; "Master" for the tiers above Diamond, as on the scale. */
export function lpEntryLabel(entry: LpEntry): string {
  const value = lpValue(entry);
  if (value === null || value >= masterBase) return lpLabel(value ?? 0);
  return `${titleCase(entry.tier)} ${entry.division}`;
}

type Read = { ok: true; list: LpEntry[] } | { ok: false };

function readHistory(): Read {
  let text: string | null;
  try {
    text = localStorage.getItem(lpHistoryKey);
  } catch {
    return { ok: false };
  }
  if (text === null) return { ok: true, list: [] };
  // A stored text that is not a JSON list is damage: it reads as an empty history, which the next
  // rank then replaces. Only storage that cannot be read at all is left alone.
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: as good as empty.
  }
  return {
    ok: true,
    list: Array.isArray(parsed) ? (parsed.slice(-lpHistoryLimit) as LpEntry[]) : [],
  };
}

/** The stored history as it is stored (its last 300 entries); empty when missing, unreadable or
 * not a list. Entries may be damaged: read them through lpValue. */
export function loadLpHistory(): LpEntry[] {
  const read = readHistory();
  return read.ok ? read.list : [];
}

/** Stores a rank unless it has no value or repeats the last stored rank; returns the history
 * after the call. A stored text that is not a JSON list is replaced by a list of this one rank;
 * storage that cannot be read is never written over: the rank is then only returned, for
 * display. */
export function appendLpHistory(entry: LpEntry): LpEntry[] {
  const read = readHistory();
  const list = read.ok ? read.list : [];
  if (lpValue(entry) === null) return list;
  const fresh: LpEntry = { at: entry.at, tier: entry.tier, division: entry.division, lp: entry.lp };
  if (!read.ok) return [fresh];
  // Damaged entries are passed over: the repeat check looks at the last rank with a value.
  let last: LpEntry | undefined;
  for (let i = list.length - 1; i >= 0 && !last; i--) {
    if (lpValue(list[i]) !== null) last = list[i];
  }
  const repeats =
    last && last.tier === entry.tier && last.division === entry.division && last.lp === entry.lp;
  if (repeats) return list;
  const next = [...list, fresh].slice(-lpHistoryLimit);
  try {
    localStorage.setItem(lpHistoryKey, JSON.stringify(next));
  } catch {
    // Storage full or unavailable: the next poll offers the rank again.
  }
  return next;
}
