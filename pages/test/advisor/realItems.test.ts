// Runs the item rules over the whole real item set of the game data (test/support/gameData.ts).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { ChampionData, ItemData } from "../../src/shared/staticData/staticData";
import {
  buildAdvice,
  isCompletedItem,
  isTier1Boots,
  purchasePlan,
  recipeComponents,
  scoreBoots,
  scoreItem,
  situationalBonus,
  upgradeTargets,
  type RoleClass,
  type Threats,
} from "../../src/advisor/buildAdvisor";
import { aramGame, midGame, redSideJungler, staticDataOf } from "../fixtures/advisorFixtures";
import { gameDataDir } from "../support/gameData";

const gameData = gameDataDir();

function readData<T>(file: string): Record<string, T> {
  return JSON.parse(readFileSync(resolve(gameData, file), "utf8")).data;
}

const roles: RoleClass[] = ["mage", "marksman", "assassin", "fighter", "tank", "enchanter"];
const everything: Threats = {
  adShare: 0.8,
  apShare: 0.2,
  healers: ["A", "B"],
  shielders: ["C", "D"],
  tanks: ["E", "F"],
  ccChampions: ["G", "H"],
  fed: [{ champion: "I", kda: "9/1/3", damage: "AP" }],
  focus: { champion: "I", damage: "AP" },
};

describe("the real item set", () => {
  const items = readData<ItemData>("item.json");
  const champions = readData<ChampionData>("champion.json");
  const data = staticDataOf(items, champions);
  const ids = Object.keys(items);

  it("scores and tests every item for every role and map", () => {
    for (const id of ids) {
      const item = items[id];
      for (const mapKey of ["11", "12"]) {
        isCompletedItem(id, item, mapKey, items);
        isTier1Boots(id, item, mapKey);
      }
      for (const role of roles) {
        const score = scoreItem(item, role, everything);
        if (score) expect(Number.isFinite(score.score)).toBe(true);
        expect(Number.isFinite(scoreBoots(item, role, everything).score)).toBe(true);
        expect(Number.isFinite(situationalBonus(item, role, everything).bonus)).toBe(true);
      }
    }
  });

  it("plans a purchase toward every completed item from nothing and from each of its parts", () => {
    const completed = ids.filter((id) => isCompletedItem(id, items[id], "11", items));
    expect(completed.length).toBeGreaterThan(50);
    for (const id of completed) {
      const target = {
        id,
        name: items[id].name,
        cost: items[id].gold.total,
        score: 1,
        reasons: [],
        affordable: false,
      };
      const fromNothing = purchasePlan(target, [], 0, data);
      expect(fromNothing.remaining).toBe(items[id].gold.total);
      for (const part of recipeComponents(id, data)) {
        const plan = purchasePlan(target, [part], 500, data);
        expect(plan.remaining).toBeLessThanOrEqual(fromNothing.remaining);
        expect(plan.short).toBeGreaterThanOrEqual(0);
      }
    }
    expect(upgradeTargets(ids, data).length).toBeGreaterThan(0);
  });

  it("advises every fixture game with the whole data", () => {
    for (const live of [midGame(), redSideJungler(), aramGame()]) {
      const advice = buildAdvice(live, data);
      expect(advice?.items.length).toBe(4);
      for (const suggestion of advice?.items ?? []) {
        expect(
          isCompletedItem(
            suggestion.id,
            items[suggestion.id],
            live.gameData.mapNumber === 12 ? "12" : "11",
            items,
          ),
        ).toBe(true);
      }
    }
  });
});
