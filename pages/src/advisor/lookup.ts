// Look-ups in the static data by the ids the live snapshot and the statistics give.
import type { ChampionData, ItemData, StaticData } from "../shared/staticData";

/** The item record of an item id (number or text), if the static data has one. */
export function itemById(data: StaticData, id: number | string): ItemData | undefined {
  const key = String(id);
  return Object.hasOwn(data.items, key) ? data.items[key] : undefined;
}

/** The champion record of a champion id name, if the static data has one. */
export function championById(data: StaticData, id: string): ChampionData | undefined {
  return Object.hasOwn(data.champions, id) ? data.champions[id] : undefined;
}

/** The name of an item, or its id when the static data does not know it. */
export function itemName(data: StaticData, id: string): string {
  return itemById(data, id)?.name ?? id;
}

const ascendingIds = new WeakMap<StaticData, readonly string[]>();

/** Every item id of the static data in ascending numeric order (sorted once per data). */
export function itemIdsAscending(data: StaticData): readonly string[] {
  let ids = ascendingIds.get(data);
  if (!ids) {
    ids = Object.keys(data.items).sort((a, b) => Number(a) - Number(b));
    ascendingIds.set(data, ids);
  }
  return ids;
}
