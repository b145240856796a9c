// What is built from boots counts as boots: Gunmetal Greaves (3172, from Berserker's Greaves,
// no "Boots" tag of its own).
import { describe, expect, it } from "vitest";
import {
  buildAdvice,
  completedItems,
  currentBuildSlot,
  isBoots,
} from "../../src/advisor/buildAdvisor";
import { detectSpikes, enemySnapshot } from "../../src/advisor/spikeWatch";
import { findActivePlayer } from "../../src/shared/game/liveGame";
import { fixtureData, item, midGame, playerOf, withItems } from "../fixtures/advisorFixtures";

const data = fixtureData();
const caitlyn = "Piltover Sheriff#NA1";

describe("isBoots", () => {
  const loop = {
    A: item({ name: "A", from: ["B"] }),
    B: item({ name: "B", from: ["A"] }),
  };
  it.each<[string, boolean]>([
    ["1001", true],
    ["3006", true],
    ["3172", true],
    ["3071", false],
    ["1042", false],
  ])("item %s: %s", (id, boots) => {
    expect(isBoots(data.items[id], data.items)).toBe(boots);
  });

  it("ends on a recipe that loops or names an item the table lacks", () => {
    expect(isBoots(loop.A, loop)).toBe(false);
    expect(isBoots(item({ from: ["999999"] }), data.items)).toBe(false);
  });
});

describe("Gunmetal Greaves in a game", () => {
  // Caitlyn holds Berserker's Greaves (3006) and upgrades them.
  const before = midGame();
  const after = withItems(midGame(), caitlyn, [3031, 3172, 3340]);
  const user = findActivePlayer(before)!;

  it("is no completed item and does not advance the build slot", () => {
    const held = completedItems(playerOf(after, caitlyn), data);
    expect(held).toEqual(["3031"]);
    expect(currentBuildSlot(held)).toBe(2);
  });

  it("raises no finished-item alert", () => {
    const alerts = detectSpikes(
      enemySnapshot(before, user, data),
      enemySnapshot(after, user, data),
      after,
      user,
      data,
    );
    expect(alerts.map((a) => a.text)).toEqual([]);
  });

  it("is never offered as an item, and counts as upgraded boots", () => {
    const marksman = withItems(midGame(), "Rocket Girl#EUW", [3172]);
    marksman.activePlayer.riotId = "Rocket Girl#EUW";
    const advice = buildAdvice(marksman, data, 200);
    expect(advice?.champion.id).toBe("Jinx");
    expect(advice?.items.map((s) => s.id)).not.toContain("3172");
    expect(advice?.boots).toBeNull();
  });
});
