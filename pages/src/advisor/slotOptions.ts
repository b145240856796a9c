// Item-slot options: the completed-item slot being built, its candidate items scored from their
// statistics and the threat model, the started item promoted, and the threat tags.
import type { StaticData } from "../shared/staticData/staticData";
import type { ChampionDetail, SlotOptions } from "../shared/stats/statsTypes";
import type { LivePlayer } from "../shared/game/liveGame";
import { isBoots, isCompletedItem, riftMapKey } from "./items";
import { figure } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import { itemById } from "./lookup";
import { clamp, roundScore } from "./numbers";
import { countItems, recipeTree } from "./purchasePlan";
import { situationalBonus, type RoleClass, type Threats } from "./threatModel";

export const buildSlotCount = 6;
export const minBuildGames = 30;
export const minOptionGames = 3;
export const optionPriorWeight = 20;
export const minInvestedGold = 700;

export interface OptionRow {
  itemId: number;
  games: number;
  wins: number;
  pickRate: number;
}

export interface OptionRows {
  rows: OptionRow[];
  baseline: number;
  source: "slot" | "final" | "none";
  games: number;
}

export interface SlotOption {
  id: string;
  name: string;
  games: number;
  winRate: number;
  pickRate: number;
  score: number;
  reasons: string[];
  inProgress?: boolean;
}

export type ThreatTagKind = "armor" | "mr" | "heal" | "pen" | "cc" | "shield" | "fed";

export interface ThreatTag {
  label: string;
  kind: ThreatTagKind;
}

function isCompletedNonBoots(id: string, data: StaticData, mapKey: string): boolean {
  const item = itemById(data, id);
  return (
    item !== undefined &&
    isCompletedItem(id, item, mapKey, data.items) &&
    !isBoots(item, data.items)
  );
}

/** The player's completed non-boots items, in inventory order, duplicates kept. */
export function completedItems(
  player: LivePlayer,
  data: StaticData,
  mapKey = riftMapKey,
): string[] {
  return player.items
    .map((entry) => String(entry.itemID))
    .filter((id) => isCompletedNonBoots(id, data, mapKey));
}

export function currentBuildSlot(completed: readonly string[]): number {
  return Math.min(buildSlotCount, completed.length + 1);
}

/** A champion detail, or one of its detail-shaped sections (matchup, one-trick). */
export type DetailRowsSource = Pick<ChampionDetail, "games" | "winRate" | "items">;

/**
 * The item rows of a list of the statistics; entries without a plausible item, games and wins are
 * left out. The pick rate is each row's share of `total` games, or the row's own (0 when odd)
 * where no total is given.
 */
function itemRows(list: unknown, total: number | null): OptionRow[] {
  return (Array.isArray(list) ? list : []).flatMap((entry: unknown) => {
    if (!isRecord(entry)) return [];
    const [itemId, games, wins] = [figure(entry.itemId), figure(entry.games), figure(entry.wins)];
    if (itemId === null || games === null || wins === null) return [];
    const pickRate = total === null ? (figure(entry.pickRate) ?? 0) : total > 0 ? games / total : 0;
    return [{ itemId, games, wins, pickRate }];
  });
}

export function detailRows(detail: DetailRowsSource): OptionRow[] {
  return itemRows(detail.items, figure(detail.games) ?? 0);
}

/** The games and the win rate of a statistics section that rests on enough games, else null. */
function enoughGames(section: { games?: unknown; winRate?: unknown } | null) {
  if (!isRecord(section)) return null;
  const games = figure(section.games);
  const winRate = figure(section.winRate);
  return games !== null && games >= minBuildGames && winRate !== null ? { games, winRate } : null;
}

/** The slot's own statistics when they rest on enough games, else the final builds, else none. */
export function optionRows(input: {
  slot: SlotOptions | null;
  detail: DetailRowsSource | null;
}): OptionRows {
  const { slot, detail } = input;
  const slotFigures = enoughGames(slot);
  if (slot && slotFigures) {
    const rows = itemRows(slot.options, null);
    return { rows, baseline: slotFigures.winRate, source: "slot", games: slotFigures.games };
  }
  const detailFigures = enoughGames(detail);
  if (detail && detailFigures) {
    return {
      rows: detailRows(detail),
      baseline: detailFigures.winRate,
      source: "final",
      games: detailFigures.games,
    };
  }
  return { rows: [], baseline: 0.5, source: "none", games: 0 };
}

/** 0 to 100: smoothed win rate against the baseline, popularity and the situational bonus. */
export function optionScore(
  games: number,
  wins: number,
  pickRate: number,
  baseline: number,
  bonus: number,
): number {
  const smoothed = (wins + optionPriorWeight * baseline) / (games + optionPriorWeight);
  const winPart = clamp((smoothed - baseline + 0.06) / 0.12, 0, 1) * 55;
  const popularityPart = Math.sqrt(clamp(pickRate, 0, 1)) * 35;
  return roundScore(winPart + popularityPart + clamp(bonus, 0, 10));
}

export function toSlotOption(
  row: OptionRow,
  baseline: number,
  data: StaticData,
  role: RoleClass,
  threats: Threats,
): SlotOption {
  const id = String(row.itemId);
  const item = itemById(data, id);
  const { bonus, reasons } = item
    ? situationalBonus(item, role, threats)
    : { bonus: 0, reasons: [] };
  return {
    id,
    name: item?.name ?? id,
    games: row.games,
    winRate: row.games > 0 ? row.wins / row.games : 0,
    pickRate: row.pickRate,
    score: optionScore(row.games, row.wins, row.pickRate, baseline, bonus),
    reasons,
  };
}

/** The best `count` completed items of the rows that the player does not hold yet. */
export function rankSlotOptions(
  rows: readonly OptionRow[],
  baseline: number,
  data: StaticData,
  ownedCompleted: ReadonlySet<string>,
  role: RoleClass,
  threats: Threats,
  mapKey = riftMapKey,
  count = 4,
): SlotOption[] {
  return rows
    .filter((row) => {
      const id = String(row.itemId);
      return (
        row.games >= minOptionGames &&
        !ownedCompleted.has(id) &&
        isCompletedNonBoots(id, data, mapKey)
      );
    })
    .map((row) => toSlotOption(row, baseline, data, role, threats))
    .sort((a, b) => b.score - a.score)
    .slice(0, count);
}

/** Gold of the owned items found in the item's recipe. */
export function investedGold(id: string, owned: readonly string[], data: StaticData): number {
  const tree = recipeTree(id, countItems(owned), data);
  return tree.total - tree.remaining;
}

/** The nearest completed items that the player's unfinished components build into. */
export function upgradeTargets(
  owned: readonly string[],
  data: StaticData,
  mapKey = riftMapKey,
): string[] {
  const visited = new Set<string>();
  const found: string[] = [];
  const walk = (into: readonly string[]) => {
    for (const id of into) {
      if (visited.has(id)) continue;
      visited.add(id);
      const item = itemById(data, id);
      if (!item) continue;
      if (isCompletedItem(id, item, mapKey, data.items) && !isBoots(item, data.items)) {
        found.push(id);
      } else walk(item.into ?? []);
    }
  };
  for (const id of owned) {
    const item = itemById(data, id);
    if (!item || isBoots(item, data.items) || isCompletedItem(id, item, mapKey, data.items))
      continue;
    walk(item.into ?? []);
  }
  return found;
}

// An option for an item without statistics.
function unrankedOption(id: string, data: StaticData): SlotOption {
  const name = itemById(data, id)?.name ?? id;
  return { id, name, games: 0, winRate: 0, pickRate: 0, score: 0, reasons: [] };
}

/** Puts an item the player has started (700 gold or more of its parts held) first. */
export function inProgressItem(
  options: readonly SlotOption[],
  rows: readonly OptionRow[],
  baseline: number,
  owned: readonly string[],
  data: StaticData,
  ownedCompleted: ReadonlySet<string>,
  role: RoleClass,
  threats: Threats,
  mapKey = riftMapKey,
): SlotOption[] {
  const rowOf = (id: string) => rows.find((row) => String(row.itemId) === id);
  const candidates = upgradeTargets(owned, data, mapKey)
    .filter((id) => !ownedCompleted.has(id))
    .map((id) => ({ id, invested: investedGold(id, owned, data), games: rowOf(id)?.games ?? 0 }))
    .sort((a, b) => b.invested - a.invested || b.games - a.games);
  const started = candidates[0];
  if (!started || started.invested < minInvestedGold) return [...options];
  const top = options[0];
  if (top && investedGold(top.id, owned, data) >= started.invested) return [...options];

  const row = rowOf(started.id);
  const base =
    options.find((option) => option.id === started.id) ??
    (row ? toSlotOption(row, baseline, data, role, threats) : unrankedOption(started.id, data));
  const promoted: SlotOption = { ...base, inProgress: true };
  const rest = options.filter((option) => option.id !== started.id);
  return [promoted, ...rest].slice(0, Math.max(1, options.length));
}

/** Short tags of what the enemy team threatens, in display order. */
export function threatTags(threats: Threats): ThreatTag[] {
  const tags: ThreatTag[] = [];
  if (threats.adShare >= 0.6) tags.push({ label: "Armor", kind: "armor" });
  if (threats.apShare >= 0.6) tags.push({ label: "Magic Resist", kind: "mr" });
  if (threats.healers.length >= 1) tags.push({ label: "Anti-heal", kind: "heal" });
  if (threats.tanks.length >= 2) tags.push({ label: "Penetration", kind: "pen" });
  if (threats.ccChampions.length >= 2) tags.push({ label: "Tenacity", kind: "cc" });
  if (threats.shielders.length >= 2) tags.push({ label: "Anti-shield", kind: "shield" });
  for (const entry of threats.fed) tags.push({ label: `Fed ${entry.champion}`, kind: "fed" });
  return tags;
}
