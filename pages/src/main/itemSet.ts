// The shop item set written into the League client for a champion: its blocks built from the
// champion's item statistics, and the writer that replaces our older sets for that champion.
import { isBoots, isCompletedItem, isTier1Boots } from "../advisor/items";
import { idSegment, lcuRequest, serialQueue } from "../shared/client/clientRequest";
import { ownPagePattern } from "../shared/client/clientRunes";
import { isRecord } from "../shared/basics/records";
import type { ItemData, StaticData } from "../shared/staticData/staticData";
import type { ItemStats } from "../shared/stats/statsTypes";
import { formatPercentMathRound } from "../shared/ui/numberFormats";
import { smoothedWinRate } from "./pickAdvice";

export interface ItemSetEntry {
  id: string;
  count: number;
}

/** The client's block also shows or hides itself by a summoner spell; ours never do. */
export interface ItemSetBlock {
  type: string;
  items: ItemSetEntry[];
  hideIfSummonerSpell: "";
  showIfSummonerSpell: "";
}

export interface ItemSet {
  title: string;
  type: "custom";
  map: "any";
  mode: "any";
  associatedChampions: number[];
  associatedMaps: number[];
  blocks: ItemSetBlock[];
  preferredItemSlots: never[];
  sortrank: number;
  startedFrom: "blank";
  uid: string;
}

export const ownTitlePrefix = "Brindleway";
export const itemSetPotionId = "2003";
export const itemSetWardId = "2055";
export const itemSetMinGames = 5;
export const coreItemCount = 3;
export const bootsCount = 2;
export const situationalCount = 6;

interface ItemRow {
  id: string;
  item: ItemData;
  stats: ItemStats;
}

const byGames = (rows: ItemRow[]) =>
  rows
    .map((row, index) => ({ row, index }))
    .sort((a, b) => b.row.stats.games - a.row.stats.games || a.index - b.index)
    .map((entry) => entry.row);

const bySmoothedWinRate = (rows: ItemRow[]) =>
  rows
    .map((row, index) => ({ row, index, key: smoothedWinRate(row.stats) }))
    .sort((a, b) => b.key - a.key || a.index - b.index)
    .map((entry) => entry.row);

const entries = (rows: ItemRow[]): ItemSetEntry[] => rows.map((row) => ({ id: row.id, count: 1 }));

/** A row the statistics service sent in a usable form. */
function isUsableRow(row: unknown): row is ItemStats {
  if (!isRecord(row)) return false;
  const { itemId, games, wins, winRate } = row;
  return (
    Number.isSafeInteger(itemId) &&
    [games, wins, winRate].every((n) => typeof n === "number" && Number.isFinite(n))
  );
}

const block = (type: string, items: ItemSetEntry[]): ItemSetBlock => ({
  type,
  items,
  hideIfSummonerSpell: "",
  showIfSummonerSpell: "",
});

/** Core, boots, situational and consumables blocks; the consumables are always there. */
export function buildItemSetBlocks(
  items: readonly ItemStats[] | null | undefined,
  data: StaticData,
  map: number,
  minimum = itemSetMinGames,
): ItemSetBlock[] {
  const mapKey = String(map);
  const rows: ItemRow[] = [];
  for (const stats of Array.isArray(items) ? items : []) {
    if (!isUsableRow(stats) || stats.games < minimum) continue;
    const id = String(stats.itemId);
    if (!Object.hasOwn(data.items, id)) continue;
    rows.push({ id, item: data.items[id], stats });
  }
  const completed = byGames(
    rows.filter(
      (r) => isCompletedItem(r.id, r.item, mapKey, data.items) && !isBoots(r.item, data.items),
    ),
  );
  const boots = byGames(rows.filter((r) => isTier1Boots(r.id, r.item, mapKey))).slice(
    0,
    bootsCount,
  );
  const core = completed.slice(0, coreItemCount);
  const situational = bySmoothedWinRate(completed.slice(coreItemCount)).slice(0, situationalCount);
  const average = core.reduce((sum, r) => sum + r.stats.winRate, 0) / (core.length || 1);
  const blocks = [
    block(
      core.length ? `Core build · ${formatPercentMathRound(average)} avg WR` : "Core build",
      entries(core),
    ),
    block("Boots", entries(boots)),
    block("Situational · best win rate first", entries(situational)),
    block("Consumables", [
      { id: itemSetPotionId, count: 2 },
      { id: itemSetWardId, count: 1 },
    ]),
  ];
  return blocks.filter((b) => b.items.length > 0);
}

/** A random version-4 UUID in its lower-case text form. */
export function newUid(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
  const cuts = [0, 8, 12, 16, 20, 32];
  return cuts
    .slice(1)
    .map((end, i) => hex.slice(cuts[i], end))
    .join("-");
}

export function newItemSet(
  championId: number,
  championName: string,
  map: number,
  blocks: ItemSetBlock[],
): ItemSet {
  return {
    title: `${ownTitlePrefix}: ${championName}`,
    type: "custom",
    map: "any",
    mode: "any",
    associatedChampions: [championId],
    associatedMaps: [map],
    blocks,
    preferredItemSlots: [],
    sortrank: 0,
    startedFrom: "blank",
    uid: newUid(),
  };
}

/** Our own set for this champion, which a new one replaces. */
function isOwnSetFor(set: unknown, championId: number): boolean {
  if (!isRecord(set) || typeof set.title !== "string" || !ownPagePattern.test(set.title)) {
    return false;
  }
  const champions = set.associatedChampions;
  return Array.isArray(champions) && champions.includes(championId);
}

async function itemSetsPath(): Promise<string> {
  const summoner = await lcuRequest<unknown>("GET", "/lol-summoner/v1/current-summoner");
  const id = isRecord(summoner) ? summoner.summonerId : undefined;
  return `/lol-item-sets/v1/item-sets/${idSegment(id, "the current summoner's id")}/sets`;
}

async function writeItemSetNow(
  championId: number,
  championName: string,
  map: number,
  blocks: ItemSetBlock[],
): Promise<void> {
  if (blocks.length === 0) return;
  const path = await itemSetsPath();
  const document = await lcuRequest<unknown>("GET", path);
  // Writing back anything but the whole list would delete the sets the player has.
  if (!isRecord(document) || !Array.isArray(document.itemSets)) {
    throw new Error("the item sets reply holds no list of sets");
  }
  const kept = document.itemSets.filter((set) => !isOwnSetFor(set, championId));
  await lcuRequest("PUT", path, {
    ...document,
    itemSets: [newItemSet(championId, championName, map, blocks), ...kept],
    timestamp: Date.now(),
  });
}

const runItemSetWrite = serialQueue();

/**
 * Puts a new set for the champion first in the player's item sets, dropping our older sets for
 * it; everything else in the document is written back as read. Writes run one at a time.
 */
export function writeItemSet(
  championId: number,
  championName: string,
  map: number,
  blocks: ItemSetBlock[],
): Promise<void> {
  return runItemSetWrite(() => writeItemSetNow(championId, championName, map, blocks));
}
