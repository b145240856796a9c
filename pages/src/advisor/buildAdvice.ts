// The build advice: every completed item ranked for the user's role against the enemy team.
import type { ChampionData, ItemData, StaticData } from "../shared/staticData/staticData";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { championIdOf, championOf, championOrUnknown } from "../shared/game/champions";
import { enemiesOf, findActivePlayer, laneOpponent } from "../shared/game/liveGame";
import {
  hasTag,
  isAntiHealItem,
  isBoots,
  isCompletedItem,
  isTier1Boots,
  mapKeyFor,
  riftMapKey,
} from "./items";
import { laneBoard, type LaneBoard } from "./laneBoard";
import { cached, itemById, itemIdsAscending } from "./lookup";
import { roundScore } from "./numbers";
import {
  purchasePlan,
  recipeComponents,
  type ItemSuggestion,
  type PurchasePlan,
} from "./purchasePlan";
import {
  assessThreats,
  blendItemStats,
  roleClass,
  scoreBoots,
  scoreItem,
  type ItemScore,
  type RoleClass,
  type StatsBlend,
  type Threats,
} from "./threatModel";

/** Added to an item that builds from a part the player holds. */
export const buildsFromBonus = 2.5;
/** Boots dearer than this count as upgraded boots. */
export const basicBootsGold = 300;

export interface BuildAdvice {
  champion: ChampionData;
  role: RoleClass;
  threats: Threats;
  boots: ItemSuggestion | null;
  items: ItemSuggestion[];
  next: PurchasePlan | null;
  enemies: ChampionData[];
  laneOpponent: ChampionData | null;
  lanes: LaneBoard;
}

// What the player's inventory rules in or out.
interface Holdings {
  heldIds: string[];
  antiHeal: boolean;
  upgradedBoots: boolean;
  parts: { id: string; name: string }[];
  names: Set<string>;
}

function holdingsOf(player: LivePlayer, data: StaticData): Holdings {
  const heldIds = [...new Set(player.items.map((entry) => String(entry.itemID)))];
  const holdings: Holdings = {
    heldIds,
    antiHeal: false,
    upgradedBoots: false,
    parts: [],
    names: new Set(),
  };
  for (const id of heldIds) {
    const item = itemById(data, id);
    if (!item) continue;
    holdings.names.add(item.name);
    if (isAntiHealItem(item)) holdings.antiHeal = true;
    if (isBoots(item, data.items) && item.gold.total > basicBootsGold)
      holdings.upgradedBoots = true;
    const isPart =
      (item.into ?? []).length > 0 &&
      !isBoots(item, data.items) &&
      !hasTag(item, "Consumable", "Trinket");
    if (isPart) holdings.parts.push({ id, name: item.name });
  }
  return holdings;
}

function suggestion(id: string, item: ItemData, score: ItemScore, gold: number): ItemSuggestion {
  const cost = item.gold.total;
  return {
    id,
    name: item.name,
    cost,
    score: roundScore(score.score),
    reasons: score.reasons,
    affordable: gold >= cost,
  };
}

interface ScoringContext {
  data: StaticData;
  role: RoleClass;
  threats: Threats;
  mapKey: string;
  ids: readonly string[];
  holdings: Holdings;
  blend?: StatsBlend | null;
  gold: number;
}

/**
 * What the static data alone decides, kept per data object (the pages never change one): the
 * completed items of each map other than boots, in ascending id order, and the recipe parts of
 * each item. A poll then scores only those candidates.
 */
interface ItemFacts {
  candidates: Map<string, readonly string[]>;
  components: Map<string, Set<string>>;
}
const itemFacts = new WeakMap<StaticData, ItemFacts>();

function factsOf(data: StaticData): ItemFacts {
  return cached(itemFacts, data, () => ({ candidates: new Map(), components: new Map() }));
}

function candidateIds(data: StaticData, mapKey: string): readonly string[] {
  return cached(factsOf(data).candidates, mapKey, () =>
    itemIdsAscending(data).filter((id) => {
      const item = data.items[id];
      return isCompletedItem(id, item, mapKey, data.items) && !isBoots(item, data.items);
    }),
  );
}

function componentsOf(id: string, data: StaticData): ReadonlySet<string> {
  return cached(factsOf(data).components, id, () => recipeComponents(id, data));
}

function rankItems(ctx: ScoringContext): ItemSuggestion[] {
  const { data, holdings } = ctx;
  const names = new Set(holdings.names);
  const held = new Set(holdings.heldIds);
  const suggestions: ItemSuggestion[] = [];
  for (const id of candidateIds(data, ctx.mapKey)) {
    const item = data.items[id];
    if (held.has(id) || names.has(item.name)) continue;
    if (holdings.antiHeal && isAntiHealItem(item)) continue;
    const score = blendItemStats(scoreItem(item, ctx.role, ctx.threats), id, ctx.blend);
    if (!score) continue;
    if (holdings.parts.length > 0) {
      const components = componentsOf(id, data);
      const part = holdings.parts.find((p) => components.has(p.id));
      if (part) {
        score.score += buildsFromBonus;
        score.reasons = [...score.reasons, `Builds from your ${part.name}`];
      }
    }
    if (score.score > 0) {
      suggestions.push(suggestion(id, item, score, ctx.gold));
      names.add(item.name);
    }
  }
  return suggestions.sort((a, b) => b.score - a.score);
}

function chooseBoots(ctx: ScoringContext): ItemSuggestion | null {
  if (ctx.holdings.upgradedBoots || ctx.mapKey !== riftMapKey) return null;
  let choice: ItemSuggestion | null = null;
  for (const id of ctx.ids) {
    const item = ctx.data.items[id];
    if (!isTier1Boots(id, item, ctx.mapKey)) continue;
    const score = scoreBoots(item, ctx.role, ctx.threats);
    if (score.score > 0 && (!choice || score.score > choice.score)) {
      choice = suggestion(id, item, score, ctx.gold);
    }
  }
  return choice;
}

/** The best items for the user's champion against this enemy team; null without a user. */
export function buildAdvice(
  live: LiveGameData,
  data: StaticData,
  n = 4,
  blend?: StatsBlend | null,
  focusId?: string | null,
): BuildAdvice | null {
  const user = findActivePlayer(live);
  if (!user) return null;
  const champion = championOf(user, data);
  if (!champion) return null;
  const role = roleClass(champion);
  const enemies = enemiesOf(live, user);
  const focused = focusId ? enemies.find((p) => championIdOf(p, data) === focusId) : undefined;
  const threats = assessThreats(enemies, data, focused ? championIdOf(focused, data) : undefined);
  const ctx: ScoringContext = {
    data,
    role,
    threats,
    mapKey: mapKeyFor(live.gameData.mapNumber),
    ids: itemIdsAscending(data),
    holdings: holdingsOf(user, data),
    blend,
    gold: live.activePlayer.currentGold,
  };
  const items = rankItems(ctx).slice(0, n);
  const heldIds = user.items.map((entry) => String(entry.itemID));
  const opponent = focused ?? laneOpponent(live, user);
  return {
    champion,
    role,
    threats,
    boots: chooseBoots(ctx),
    items,
    next: items.length > 0 ? purchasePlan(items[0], heldIds, ctx.gold, data) : null,
    enemies: enemies.map((p) => championOrUnknown(p, data)),
    laneOpponent: opponent ? (championOf(opponent, data) ?? null) : null,
    lanes: laneBoard(live, data, user.team),
  };
}
