// Look-ups in the static data by the ids the live snapshot and the statistics give.
import type { ChampionData, ItemData, StaticData } from "../shared/staticData/staticData";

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

/** A map or weak map, as `cached` uses it. */
interface Cache<K, V> {
  get(key: K): V | undefined;
  set(key: K, value: V): unknown;
}

/** The value `cache` holds for `key`, worked out by `compute` and kept the first time. */
export function cached<K, V>(cache: Cache<K, V>, key: K, compute: () => V): V {
  let value = cache.get(key);
  if (value === undefined) {
    value = compute();
    cache.set(key, value);
  }
  return value;
}

const ascendingIds = new WeakMap<StaticData, readonly string[]>();

/** Every item id of the static data in ascending numeric order (sorted once per data). */
export function itemIdsAscending(data: StaticData): readonly string[] {
  return cached(ascendingIds, data, () =>
    Object.keys(data.items).sort((a, b) => Number(a) - Number(b)),
  );
}
