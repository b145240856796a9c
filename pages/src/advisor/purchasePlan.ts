// Recipe trees against held items, and the purchase plan toward one target item.
import type { StaticData } from "../shared/staticData/staticData";
import { itemById, itemName } from "./lookup";

export interface RecipeNode {
  id: string;
  total: number;
  remaining: number;
  owned: boolean;
  children: RecipeNode[];
}

export interface ItemSuggestion {
  id: string;
  name: string;
  cost: number;
  score: number;
  reasons: string[];
  affordable: boolean;
}

export interface PurchaseItem {
  id: string;
  name: string;
  cost: number;
}

export type PurchaseAction = "complete" | "component" | "save";

export interface PurchasePlan {
  target: ItemSuggestion;
  action: PurchaseAction;
  buy: PurchaseItem | null;
  remaining: number;
  short: number;
  saveFor?: PurchaseItem;
}

/** Counts item ids into a multiset (id to number of copies). */
export function countItems(ids: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const id of ids) counts.set(id, (counts.get(id) ?? 0) + 1);
  return counts;
}

// `path` holds the ids above this node: a recipe that leads back into itself is cut there.
function buildNode(
  id: string,
  counts: Map<string, number>,
  data: StaticData,
  path: Set<string>,
): RecipeNode {
  const item = itemById(data, id);
  const total = item?.gold.total ?? 0;
  const held = counts.get(id) ?? 0;
  if (held > 0) {
    counts.set(id, held - 1);
    return { id, total, remaining: 0, owned: true, children: [] };
  }
  if (path.has(id)) return { id, total, remaining: total, owned: false, children: [] };
  path.add(id);
  const children = (item?.from ?? []).map((part) => buildNode(part, counts, data, path));
  path.delete(id);
  const heldValue = children.reduce((sum, child) => sum + child.total - child.remaining, 0);
  return { id, total, remaining: total - heldValue, owned: false, children };
}

/**
 * The item's recipe matched against held items. `counts` is consumed: each held copy is
 * matched to the first place it fits, depth first, and never twice.
 */
export function recipeTree(id: string, counts: Map<string, number>, data: StaticData): RecipeNode {
  return buildNode(id, counts, data, new Set());
}

/** Every item id anywhere below the item in its recipe. */
export function recipeComponents(id: string, data: StaticData): Set<string> {
  const found = new Set<string>();
  const walk = (parent: string) => {
    for (const part of itemById(data, parent)?.from ?? []) {
      if (found.has(part)) continue;
      found.add(part);
      walk(part);
    }
  };
  walk(id);
  return found;
}

// Parts below the node that are still to buy, each before its own parts.
function unheldParts(node: RecipeNode, into: RecipeNode[] = []): RecipeNode[] {
  for (const child of node.children) {
    if (child.owned) continue;
    into.push(child);
    unheldParts(child, into);
  }
  return into;
}

// The first node with the best value by `better`.
function pick(nodes: RecipeNode[], better: (a: RecipeNode, b: RecipeNode) => boolean) {
  return nodes.reduce<RecipeNode | undefined>(
    (best, n) => (!best || better(n, best) ? n : best),
    undefined,
  );
}

/** What to buy now with `gold` toward the target: finish it, buy one part, or save. */
export function purchasePlan(
  target: ItemSuggestion,
  heldIds: readonly string[],
  gold: number,
  data: StaticData,
): PurchasePlan {
  const root = recipeTree(target.id, countItems(heldIds), data);
  const remaining = root.remaining;
  if (gold >= remaining) {
    const buy = { id: target.id, name: target.name, cost: remaining };
    return { target, action: "complete", buy, remaining, short: 0 };
  }
  const parts = unheldParts(root);
  const affordable = parts.filter((part) => part.remaining <= gold);
  const dearest = pick(affordable, (a, b) => a.remaining > b.remaining);
  if (dearest) {
    const buy = { id: dearest.id, name: itemName(data, dearest.id), cost: dearest.remaining };
    return { target, action: "component", buy, remaining, short: 0 };
  }
  const cheapest = pick(parts, (a, b) => a.remaining < b.remaining);
  const saveFor =
    cheapest && cheapest.remaining < remaining
      ? { id: cheapest.id, name: itemName(data, cheapest.id), cost: cheapest.remaining }
      : { id: target.id, name: target.name, cost: remaining };
  return {
    target,
    action: "save",
    buy: null,
    remaining,
    short: Math.ceil(saveFor.cost - gold),
    saveFor,
  };
}
