// Item tests of the advisor: tags, text tests on descriptions, item gold, completed items, boots.
import type { ItemData, StaticData } from "../shared/staticData/staticData";
import type { LivePlayer } from "../shared/game/liveGame";
import { isRecord } from "../shared/basics/records";
import { itemById } from "./lookup";

/** Key into an item's `maps`: Summoner's Rift. */
export const riftMapKey = "11";
/** Key into an item's `maps`: Howling Abyss. */
export const aramMapKey = "12";
/** Least `gold.total` of a completed item. */
export const completedItemGold = 1500;

/** The map key the item rules use for a snapshot's map number. */
export function mapKeyFor(mapNumber: number): string {
  return mapNumber === 12 ? aramMapKey : riftMapKey;
}

export function hasTag(item: ItemData, ...tags: string[]): boolean {
  return (item.tags ?? []).some((tag) => tags.includes(tag));
}

export function hasHaste(item: ItemData): boolean {
  return hasTag(item, "AbilityHaste", "CooldownReduction");
}

/**
 * Boots, and what is built from boots: Gunmetal Greaves carries no "Boots" tag of its own but is
 * built from Berserker's Greaves. The recipe is followed through the item table.
 */
export function isBoots(item: ItemData, table: Record<string, ItemData>): boolean {
  const seen = new Set<string>();
  const walk = (entry: ItemData): boolean => {
    if (hasTag(entry, "Boots")) return true;
    return (Array.isArray(entry.from) ? entry.from : []).some((id) => {
      if (seen.has(id) || !Object.hasOwn(table, id)) return false;
      seen.add(id);
      return walk(table[id]);
    });
  };
  return walk(item);
}

export function isDefensiveItem(item: ItemData): boolean {
  return hasTag(item, "Health", "Armor", "SpellBlock") && !hasTag(item, "Damage", "SpellDamage");
}

// An item without a description is tested as if its text were empty.
function descriptionOf(item: ItemData): string {
  return item.description ?? "";
}

export function isAntiHealItem(item: ItemData): boolean {
  return /grievous wounds/i.test(descriptionOf(item));
}

export function isShieldBreakItem(item: ItemData): boolean {
  return /shield reaver/i.test(descriptionOf(item));
}

export function isHealShieldPowerItem(item: ItemData): boolean {
  return /heal and shield power/i.test(descriptionOf(item));
}

const penetrationPhrases = new RegExp(
  [
    "armor penetration",
    "magic penetration",
    "reduces the target's armor",
    "max health (magic |physical )?damage",
    "current health as",
    "based on their bonus health",
  ].join("|"),
  "i",
);

/** Tested on the text with its markup tags blanked and white space runs made one blank. */
export function isPenetrationItem(item: ItemData): boolean {
  const text = descriptionOf(item)
    .replace(/<[^>]*>/g, " ")
    .replace(/\s+/g, " ");
  return penetrationPhrases.test(text);
}

/** Sum of `gold.total` of the player's known items that pass the filter; stacks count once. */
export function itemGold(
  player: LivePlayer,
  data: StaticData,
  filter: (item: ItemData) => boolean = () => true,
): number {
  let gold = 0;
  for (const entry of Array.isArray(player.items) ? player.items : []) {
    if (!isRecord(entry)) continue;
    const item = itemById(data, entry.itemID);
    if (item && filter(item)) gold += item.gold.total;
  }
  return gold;
}

function isBuyable(item: ItemData): boolean {
  return item.gold.purchasable === true && item.inStore !== false;
}

// An item is final when nothing it builds into can still be bought.
function buildsIntoNothingBuyable(item: ItemData, table?: Record<string, ItemData>): boolean {
  const into = item.into ?? [];
  if (into.length === 0) return true;
  if (!table) return false;
  return into.every((id) => Object.hasOwn(table, id) && !isBuyable(table[id]));
}

/** A finished, buyable item of at least 1500 gold on the map. */
export function isCompletedItem(
  id: number | string,
  item: ItemData,
  mapKey: string,
  table?: Record<string, ItemData>,
): boolean {
  return (
    Number(id) < 10000 &&
    isBuyable(item) &&
    !item.hideFromAll &&
    !item.requiredChampion &&
    !item.requiredAlly &&
    item.maps?.[mapKey] === true &&
    !hasTag(item, "Consumable", "Trinket") &&
    item.gold.total >= completedItemGold &&
    buildsIntoNothingBuyable(item, table)
  );
}

/** Boots upgraded from the basic "1001" boots, buyable on the map. */
export function isTier1Boots(id: number | string, item: ItemData, mapKey: string): boolean {
  return (
    Number(id) < 10000 &&
    hasTag(item, "Boots") &&
    item.gold.purchasable === true &&
    item.maps?.[mapKey] === true &&
    !item.requiredChampion &&
    (item.from ?? []).includes("1001")
  );
}
