// Starting items for the first minutes on Summoner's Rift, and the next skill to level.
import type { StaticData } from "../shared/staticData/staticData";
import type { SkillStats, StarterStats } from "../shared/stats/statsTypes";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { figure } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import { championOf } from "../shared/game/champions";
import { hasTag, riftMapKey } from "./items";
import { itemById } from "./lookup";
import type { RoleClass } from "./threatModel";

export const starterMinGames = 20;
export const starterWindowSeconds = 180;
export const healthPotionId = "2003";
export const trinketIds: readonly number[] = [3340, 3363, 3364];
export const ultimateLevels: readonly number[] = [6, 11, 16];

type Abilities = LiveGameData["activePlayer"]["abilities"];

export interface StarterPlan {
  items: { id: string; name: string }[];
  source: "games" | "standard";
  games?: number;
  winRate?: number;
}

export type SkillLetter = "Q" | "W" | "E" | "R";
export type SkillAdvice = SkillStats & { next: SkillLetter | null };
export interface SkillRanks {
  Q: number;
  W: number;
  E: number;
  R: number;
}

/** The built-in starting set for a position and role. */
export function standardStarters(position: string, role: RoleClass): string[] {
  if (position === "JUNGLE") {
    if (role === "assassin") return ["1102", healthPotionId];
    if (role === "tank") return ["1103", healthPotionId];
    return ["1101", healthPotionId];
  }
  if (position === "UTILITY") return ["3865", healthPotionId];
  if (role === "mage") return ["1056", healthPotionId, healthPotionId];
  if (role === "tank") return ["1054", healthPotionId];
  return ["1055", healthPotionId];
}

function namedItems(ids: readonly (number | string)[], data: StaticData): StarterPlan["items"] {
  return ids.flatMap((raw) => {
    const id = String(raw);
    const item = itemById(data, id);
    return item ? [{ id, name: item.name }] : [];
  });
}

/**
 * Whether an item held leaves the starting plan open: a trinket (any item tagged "Trinket"), or
 * the player's champion's own starting item (Fiddlesticks' Scarecrow Effigy, Kalista's Black
 * Spear).
 */
export function isStartingKeepsake(itemId: unknown, player: LivePlayer, data: StaticData): boolean {
  if (trinketIds.includes(Number(itemId))) return true;
  const item = itemById(data, String(itemId));
  if (!item) return false;
  if (hasTag(item, "Trinket")) return true;
  const own = typeof item.requiredChampion === "string" ? item.requiredChampion.toLowerCase() : "";
  return own !== "" && championOf(player, data)?.id.toLowerCase() === own;
}

/** What to buy first, while the game is young and the player holds nothing but a trinket. */
export function starterPlan(
  player: LivePlayer,
  gameTime: number,
  mapKey: string,
  position: string,
  role: RoleClass,
  starters: readonly StarterStats[] | null | undefined,
  data: StaticData,
): StarterPlan | null {
  const onlyTrinkets = player.items.every((entry) =>
    isStartingKeepsake(entry.itemID, player, data),
  );
  if (mapKey !== riftMapKey || gameTime > starterWindowSeconds || !onlyTrinkets) return null;
  // A set that is no record, or without a list of items, is no set.
  const played = (Array.isArray(starters) ? starters : []).find(
    (set: unknown) =>
      isRecord(set) && Array.isArray(set.items) && (figure(set.games) ?? 0) >= starterMinGames,
  );
  if (played) {
    const items = namedItems(played.items, data);
    if (items.length > 0)
      return { items, source: "games", games: played.games, winRate: played.winRate };
  }
  const items = namedItems(standardStarters(position, role), data);
  return items.length > 0 ? { items, source: "standard" } : null;
}

/** Highest rank a basic ability may have at a champion level. */
export function basicSkillCap(level: number): number {
  return Math.min(5, Math.ceil(level / 2));
}

const basicLetters = ["Q", "W", "E"] as const;
type BasicLetter = (typeof basicLetters)[number];

function isBasic(letter: unknown): letter is BasicLetter {
  return basicLetters.includes(letter as BasicLetter);
}

/** The ability to put the next point in, or null when no point is unspent. */
export function nextSkill(
  level: number,
  ranks: SkillRanks,
  skills: SkillStats,
): SkillLetter | null {
  const basics = ranks.Q + ranks.W + ranks.E;
  if (basics + ranks.R >= level) return null;
  const ultimateCap = ultimateLevels.filter((l) => l <= level).length;
  if (ranks.R < ultimateCap) return "R";
  const canTake = (letter: BasicLetter) => ranks[letter] < basicSkillCap(level);
  if (basics < 3) {
    const opening = skills.start?.[basics];
    if (isBasic(opening) && canTake(opening)) return opening;
  }
  const maxing = (skills.maxOrder ?? []).find((letter) => isBasic(letter) && canTake(letter));
  if (isBasic(maxing)) return maxing;
  return basicLetters.find(canTake) ?? null;
}

function ranksOf(abilities: NonNullable<Abilities>): SkillRanks {
  const rank = (letter: SkillLetter) => abilities[letter]?.abilityLevel ?? 0;
  return { Q: rank("Q"), W: rank("W"), E: rank("E"), R: rank("R") };
}

/** The champion's skill order with the next point to spend; null without a skill record. */
export function skillAdvice(
  skills: SkillStats | null | undefined,
  level: number,
  abilities: Abilities | null | undefined,
): SkillAdvice | null {
  if (!isRecord(skills)) return null;
  // The statistics' record as the row reads it: the basic letters of the order, each once, a
  // start of text, odd figures as missing.
  const order = Array.isArray(skills.maxOrder) ? skills.maxOrder.filter(isBasic) : [];
  const read: SkillStats = {
    ...skills,
    start: typeof skills.start === "string" ? skills.start : "",
    maxOrder: [...new Set(order)],
    winRate: figure(skills.winRate) ?? NaN,
    games: figure(skills.games) ?? NaN,
  };
  return { ...read, next: abilities ? nextSkill(level, ranksOf(abilities), read) : null };
}
