import { describe, expect, it } from "vitest";
import {
  countItems,
  purchasePlan,
  recipeComponents,
  recipeTree,
  type ItemSuggestion,
} from "../../src/advisor/buildAdvisor";
import { item, staticDataOf } from "../fixtures/advisorFixtures";

const gold = (total: number) => ({ total, purchasable: true });

// T (3000) builds from A (1300) and B (1100): 600 gold combines them.
const data = staticDataOf({
  "10": item({ name: "Target", gold: gold(3000), from: ["11", "12"] }),
  "11": item({ name: "Part A", gold: gold(1300) }),
  "12": item({ name: "Part B", gold: gold(1100) }),
  // D (2000) builds from two copies of E (400) and C (1000), C from E.
  "20": item({ name: "Double", gold: gold(2000), from: ["21", "22", "21"] }),
  "21": item({ name: "Part E", gold: gold(400) }),
  "22": item({ name: "Part C", gold: gold(1000), from: ["21"] }),
  // A recipe that leads back into itself, and one with an unknown part.
  "30": item({ name: "Loop", gold: gold(2500), from: ["31"] }),
  "31": item({ name: "Loop part", gold: gold(900), from: ["30"] }),
  "40": item({ name: "Odd", gold: gold(2000), from: ["99", "11"] }),
});

function target(id: string): ItemSuggestion {
  const record = data.items[id];
  return {
    id,
    name: record.name,
    cost: record.gold.total,
    score: 5,
    reasons: [],
    affordable: false,
  };
}

describe("purchasePlan toward T (A 1300 + B 1100 + 600)", () => {
  it.each([
    [
      "A held, 1700 gold",
      ["11"],
      1700,
      "complete",
      { id: "10", name: "Target", cost: 1700 },
      undefined,
      1700,
      0,
    ],
    [
      "A held, 1200 gold",
      ["11"],
      1200,
      "component",
      { id: "12", name: "Part B", cost: 1100 },
      undefined,
      1700,
      0,
    ],
    [
      "A held, 500 gold",
      ["11"],
      500,
      "save",
      null,
      { id: "12", name: "Part B", cost: 1100 },
      1700,
      600,
    ],
    [
      "A and B held, 500 gold",
      ["11", "12"],
      500,
      "save",
      null,
      { id: "10", name: "Target", cost: 600 },
      600,
      100,
    ],
    [
      "nothing held, 1400 gold",
      [],
      1400,
      "component",
      { id: "11", name: "Part A", cost: 1300 },
      undefined,
      3000,
      0,
    ],
    [
      "nothing held, 1099.6 gold",
      [],
      1099.6,
      "save",
      null,
      { id: "12", name: "Part B", cost: 1100 },
      3000,
      1,
    ],
    [
      "T itself held",
      ["10"],
      0,
      "complete",
      { id: "10", name: "Target", cost: 0 },
      undefined,
      0,
      0,
    ],
  ])("%s", (_, held, money, action, buy, saveFor, remaining, short) => {
    const plan = purchasePlan(target("10"), held, money, data);
    expect(plan).toEqual({
      target: target("10"),
      action,
      buy,
      remaining,
      short,
      ...(saveFor ? { saveFor } : {}),
    });
  });

  it("buys the first of equally dear parts in tree order", () => {
    const plan = purchasePlan(target("20"), [], 450, data);
    expect(plan.buy).toEqual({ id: "21", name: "Part E", cost: 400 });
  });
});

describe("recipeTree", () => {
  it("matches a held part to its first place only", () => {
    const counts = countItems(["21"]);
    const tree = recipeTree("20", counts, data);
    expect(tree.children.map((c) => [c.id, c.owned, c.remaining])).toEqual([
      ["21", true, 0],
      ["22", false, 1000],
      ["21", false, 400],
    ]);
    expect(tree.remaining).toBe(1600);
    expect(counts.get("21")).toBe(0);
  });

  it("takes off what is held under a partly held part", () => {
    const tree = recipeTree("20", countItems(["21", "21"]), data);
    // First E held; C holds the second E; the last E is still to buy.
    expect(tree.children[1]).toMatchObject({
      id: "22",
      remaining: 600,
      children: [{ id: "21", owned: true }],
    });
    expect(tree.remaining).toBe(1200);
  });

  it("cuts a recipe that leads back into itself", () => {
    const tree = recipeTree("30", new Map(), data);
    expect(tree).toEqual({
      id: "30",
      total: 2500,
      remaining: 2500,
      owned: false,
      children: [
        {
          id: "31",
          total: 900,
          remaining: 900,
          owned: false,
          children: [{ id: "30", total: 2500, remaining: 2500, owned: false, children: [] }],
        },
      ],
    });
    expect(purchasePlan(target("30"), ["31"], 100, data)).toMatchObject({
      action: "save",
      remaining: 1600,
    });
    expect(recipeComponents("30", data)).toEqual(new Set(["31", "30"]));
  });

  it("counts an unknown part as nothing and names it by its id", () => {
    const tree = recipeTree("40", new Map(), data);
    expect(tree.children[0]).toEqual({
      id: "99",
      total: 0,
      remaining: 0,
      owned: false,
      children: [],
    });
    expect(purchasePlan(target("40"), [], 10, data).buy).toEqual({ id: "99", name: "99", cost: 0 });
  });

  it("lists every part to any depth", () => {
    expect(recipeComponents("20", data)).toEqual(new Set(["21", "22"]));
    expect(recipeComponents("11", data)).toEqual(new Set());
  });
});
