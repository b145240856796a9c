import { describe, expect, it } from "vitest";
import type { ChampionData, ItemData } from "../../src/shared/staticData/staticData";
import type { LivePlayer } from "../../src/shared/game/liveGame";
import {
  assessThreats,
  blendItemStats,
  defenceNeed,
  hardCcChampions,
  healerChampions,
  isCompletedItem,
  isPenetrationItem,
  isTier1Boots,
  itemFitScore,
  itemGold,
  roleClass,
  scoreBoots,
  scoreItem,
  shielderChampions,
  situationalBonus,
  type StatsBlend,
  type Threats,
} from "../../src/advisor/buildAdvisor";
import { champion, item, livePlayer, staticDataOf } from "../fixtures/advisorFixtures";

function threatsOf(fields: Partial<Threats> = {}): Threats {
  return {
    adShare: 0.5,
    apShare: 0.5,
    healers: [],
    shielders: [],
    tanks: [],
    ccChampions: [],
    fed: [],
    ...fields,
  };
}

describe("roleClass", () => {
  it.each([
    [["Support", "Mage"], 5, 5, "enchanter"],
    [["Support"], 6, 4, "fighter"],
    [["Fighter"], 3, 5, "mage"],
    [["Tank"], 2, 7, "tank"],
    [["Support", "Tank"], 2, 4, "mage"],
    [["Support", "Tank"], 3, 4, "tank"],
    [["Support", "Assassin"], 8, 2, "assassin"],
    [["Marksman"], 9, 4, "marksman"],
    [["Mage", "Support"], 2, 9, "mage"],
    [["Assassin"], 9, 1, "assassin"],
    [["Fighter", "Tank"], 7, 1, "fighter"],
  ] as const)("tags %j with attack %d and magic %d give %s", (tags, attack, magic, role) => {
    expect(roleClass(champion([...tags], attack, magic))).toBe(role);
  });
});

describe("item text tests", () => {
  it.each([
    ["Deals <magicDamage>10% max health magic damage</magicDamage>", true],
    ["deals 8% max health physical damage", true],
    ["deals 6% MAX HEALTH damage", true],
    ["deals 6% max   health\n damage", true],
    ["gain <attention>30%</attention> Armor<br>Penetration", true],
    ["40% Magic Penetration", true],
    ["Reduces the target's Armor by 30%", true],
    ["damage equal to 3% of the target's current health as bonus damage", true],
    ["damage based on their bonus health", true],
    ["<stats>400 Health</stats> and 10% max health", false],
    ["75 Armor", false],
  ])("penetration in %j is %s", (description, expected) => {
    expect(isPenetrationItem(item({ description }))).toBe(expected);
  });

  it("scores an item without a description as if its text were empty", () => {
    const bare = item({ tags: ["SpellDamage"] });
    delete (bare as Partial<ItemData>).description;
    expect(isPenetrationItem(bare)).toBe(false);
    expect(scoreItem(bare, "mage", threatsOf())).toEqual({
      score: 3,
      reasons: ["Core stats for mage"],
    });
  });
});

describe("itemFitScore", () => {
  const healShield = "Grants 8% Heal and Shield Power";
  it.each([
    ["mage", ["SpellDamage", "MagicPenetration", "AbilityHaste", "Mana"], "", 6],
    ["mage", ["SpellDamage", "CriticalStrike"], "", 0],
    ["mage", ["Health"], "", 0],
    ["marksman", ["CriticalStrike", "AttackSpeed", "Damage", "OnHit", "LifeSteal"], "", 8],
    ["marksman", ["Damage", "SpellDamage"], "", 0],
    ["marksman", ["Health", "Armor"], "", 0],
    ["assassin", ["Damage", "ArmorPenetration", "CooldownReduction"], "", 6],
    ["assassin", ["Damage", "CriticalStrike"], "", 0],
    ["fighter", ["Damage", "Health", "AbilityHaste", "SpellVamp"], "", 6],
    ["fighter", ["Health"], "", 2],
    ["fighter", ["Armor"], "", 0],
    ["tank", ["Health", "Armor", "AbilityHaste"], "", 4.5],
    ["tank", ["Health", "Armor", "Damage"], "", 2],
    ["tank", ["Armor", "SpellBlock", "Aura"], "", 3.5],
    ["tank", ["Health", "CriticalStrike"], "", 0],
    ["enchanter", ["ManaRegen", "AbilityHaste", "Aura"], healShield, 7],
    ["enchanter", ["SpellDamage"], "", 1],
    ["enchanter", ["Health"], "", 0],
    ["enchanter", ["ManaRegen", "AttackSpeed"], healShield, 0],
  ] as const)("%s with %j (%s) fits %d", (role, tags, description, fit) => {
    expect(itemFitScore(item({ tags: [...tags], description }), role)).toBe(fit);
  });
});

// An enemy whose champion is in the test data: id name, class tags, ratings and live record.
interface Enemy {
  champion: ChampionData;
  player: LivePlayer;
}

function enemy(
  id: string,
  tags: string[],
  attack: number,
  magic: number,
  itemIds: number[] = [],
  kda: [number, number, number] = [0, 0, 0],
): Enemy {
  return { champion: champion(tags, attack, magic, id), player: livePlayer(id, itemIds, kda) };
}

const threatItems: Record<string, ItemData> = {
  "1": item({ name: "Wand", tags: ["SpellDamage"], gold: { total: 1000, purchasable: true } }),
  "2": item({ name: "Sword", tags: ["Damage"], gold: { total: 400, purchasable: true } }),
  "3": item({ name: "Big wand", tags: ["SpellDamage"], gold: { total: 1200, purchasable: true } }),
  "4": item({
    name: "Vampiric blade",
    tags: ["Damage", "LifeSteal"],
    gold: { total: 900, purchasable: true },
  }),
  "5": item({ name: "Plate", tags: ["Armor", "Health"], gold: { total: 2500, purchasable: true } }),
  "6": item({
    name: "Spiked plate",
    tags: ["Armor", "Damage"],
    gold: { total: 3000, purchasable: true },
  }),
  "7": item({ name: "Light plate", tags: ["Armor"], gold: { total: 2499, purchasable: true } }),
};

function threatsAgainst(enemies: Enemy[], focus?: string): Threats {
  const champions = Object.fromEntries(enemies.map((e) => [e.champion.id, e.champion]));
  return assessThreats(
    enemies.map((e) => e.player),
    staticDataOf(threatItems, champions),
    focus,
  );
}

describe("assessThreats", () => {
  it("knows 24 healers, 20 shielders and 28 hard crowd-control champions by id name", () => {
    expect([healerChampions.size, shielderChampions.size, hardCcChampions.size]).toEqual([
      24, 20, 28,
    ]);
    expect([...healerChampions, ...shielderChampions, ...hardCcChampions]).not.toContain("");
    expect(healerChampions.has("DrMundo")).toBe(true);
  });

  it("counts an enemy of a champion the data does not know yet by its items and record", () => {
    const unknown = livePlayer("Nobody", [5], [9, 0, 0]);
    const threats = assessThreats([unknown], staticDataOf(threatItems, {}), "Nobody");
    // An even kit: no damage split to tell, but its plate and its kills count.
    expect(threats).toEqual({
      ...threatsOf(),
      tanks: ["Nobody"],
      fed: [{ champion: "Nobody", kda: "9/0/0", damage: "AD" }],
      focus: { champion: "Nobody", damage: "AD" },
    });
  });

  it.each([
    ["0/0/0 without items", [0, 0, 0], [], undefined, 1],
    ["0/0/0 focused", [0, 0, 0], [], "Fighter", 3],
    ["2/8, the kill factor floored", [2, 8, 0], [], undefined, 0.5],
    ["4/1 with 5000 gold of items", [4, 1, 0], [5, 5], undefined, 2],
  ] as const)("weighs an enemy at %s as %d", (_, kda, itemIds, focus, weight) => {
    // A pure AP enemy of weight 1 beside: the AD share is weight / (weight + 1).
    const ad = enemy("Fighter", ["Fighter"], 10, 0, [...itemIds], [...kda]);
    const ap = enemy("Caster", ["Mage"], 0, 10);
    const threats = threatsAgainst([ad, ap], focus);
    expect(threats.adShare).toBeCloseTo(weight / (weight + 1), 10);
    expect(threats.adShare + threats.apShare).toBeCloseTo(1, 10);
  });

  it.each([
    ["ratings alone below 1500 gold of damage items", [1, 2], 0.8],
    ["half ratings, half item gold from 1500 gold", [3, 2], 0.525],
  ])("takes the physical fraction from %s", (_, itemIds, fraction) => {
    const threats = threatsAgainst([enemy("Hybrid", ["Fighter"], 8, 2, itemIds, [5, 1, 0])]);
    expect(threats.adShare).toBeCloseTo(fraction, 10);
    expect(threats.fed).toEqual([{ champion: "Hybrid", kda: "5/1/0", damage: "AD" }]);
  });

  it("lists healers, shielders, tanks, crowd control and fed enemies in enemy order", () => {
    const threats = threatsAgainst([
      enemy("Warwick", ["Fighter", "Tank"], 9, 3, [], [4, 1, 7]),
      enemy("Lulu", ["Support", "Mage"], 4, 7, [], [3, 0, 2]),
      enemy("Vamp", ["Marksman"], 9, 1, [4], [7, 4, 0]),
      enemy("Wall", ["Fighter"], 5, 5, [5]),
      enemy("Spiky", ["Fighter"], 5, 5, [6, 7]),
      enemy("Malphite", ["Tank", "Mage"], 5, 7),
    ]);
    expect(threats.healers).toEqual(["Warwick", "Vamp"]);
    expect(threats.shielders).toEqual(["Lulu"]);
    expect(threats.tanks).toEqual(["Wall", "Malphite"]);
    expect(threats.ccChampions).toEqual(["Warwick", "Malphite"]);
    expect(threats.fed).toEqual([
      { champion: "Warwick", kda: "4/1/7", damage: "AD" },
      { champion: "Vamp", kda: "7/4/0", damage: "AD" },
    ]);
  });

  it("names the focused enemy with its damage kind and keeps the lists unchanged", () => {
    const team = [enemy("Warwick", ["Fighter"], 9, 3, [], [4, 1, 0]), enemy("Lux", ["Mage"], 2, 9)];
    const focused = threatsAgainst(team, "Lux");
    const plain = threatsAgainst(team);
    expect(focused.focus).toEqual({ champion: "Lux", damage: "AP" });
    expect(plain.focus).toBeUndefined();
    expect(threatsAgainst(team, "Zed").focus).toBeUndefined();
    const { focus: _f, adShare: _a, apShare: _p, ...lists } = focused;
    const { adShare: _a2, apShare: _p2, ...plainLists } = plain;
    expect(lists).toEqual(plainLists);
    expect(focused.apShare).toBeGreaterThan(plain.apShare);
  });
});

describe("defenceNeed", () => {
  const fedAd = { champion: "Zed", kda: "6/1/2", damage: "AD" as const };
  it.each([
    [
      "a fighter at 60% AD",
      threatsOf({ adShare: 0.6, apShare: 0.4 }),
      false,
      { need: 1.2, reason: "Enemy team 60% AD" },
    ],
    ["a mage at 60% AD", threatsOf({ adShare: 0.6, apShare: 0.4 }), true, null],
    ["a tank at 58% AD", threatsOf({ adShare: 0.58, apShare: 0.42 }), false, null],
    [
      "a mage at 75% AD",
      threatsOf({ adShare: 0.75, apShare: 0.25 }),
      true,
      { need: 3, reason: "Enemy team 75% AD" },
    ],
    [
      "a mage against a fed AD enemy",
      threatsOf({ fed: [fedAd] }),
      true,
      { need: 2, reason: "Armor vs fed Zed" },
    ],
    [
      "a focused AD enemy",
      threatsOf({ fed: [fedAd], focus: { champion: "Talon", damage: "AD" } }),
      true,
      { need: 2, reason: "Armor vs Talon" },
    ],
    [
      "a focused AP enemy",
      threatsOf({
        fed: [fedAd, { ...fedAd, champion: "Qiyana" }],
        focus: { champion: "Lux", damage: "AP" },
      }),
      false,
      { need: 4, reason: "Armor vs fed Zed, Qiyana" },
    ],
  ])("armor for %s", (_, threats, squishy, expected) => {
    const result = defenceNeed("Armor", threats, squishy);
    if (expected === null) expect(result).toBeNull();
    else
      expect(result).toEqual({ need: expect.closeTo(expected.need, 10), reason: expected.reason });
  });

  it("labels magic resist and reads the AP share", () => {
    const threats = threatsOf({
      adShare: 0.3,
      apShare: 0.7,
      focus: { champion: "Lux", damage: "AP" },
    });
    expect(defenceNeed("SpellBlock", threats, false)).toEqual({
      need: expect.closeTo(2.4, 10),
      reason: "Magic resist vs Lux",
    });
    expect(defenceNeed("Armor", threats, false)).toBeNull();
  });
});

describe("situationalBonus and scoreItem", () => {
  const antiHeal = item({
    tags: ["Damage"],
    description: "Attacks apply <keyword>Grievous Wounds</keyword>",
  });
  const shieldBreak = item({ tags: ["Damage"], description: "<passive>Shield Reaver</passive>" });
  const pen = item({ tags: ["Damage"], description: "30% Armor Penetration" });
  const tenacity = item({ tags: ["Health", "Tenacity"] });

  it.each([
    ["anti-heal, no healer", antiHeal, "fighter", threatsOf(), -2, []],
    [
      "anti-heal, three healers",
      antiHeal,
      "fighter",
      threatsOf({ healers: ["A", "B", "C"] }),
      7,
      ["Anti-heal vs A, B, C"],
    ],
    [
      "anti-heal, one healer",
      antiHeal,
      "mage",
      threatsOf({ healers: ["A"] }),
      2.5,
      ["Anti-heal vs A"],
    ],
    ["shield break for a mage", shieldBreak, "mage", threatsOf({ shielders: ["A", "B"] }), 0, []],
    ["shield break for a tank", shieldBreak, "tank", threatsOf({ shielders: ["A", "B"] }), 0, []],
    [
      "shield break for a marksman",
      shieldBreak,
      "marksman",
      threatsOf({ shielders: ["A", "B"] }),
      4,
      ["Shield break vs A, B"],
    ],
    [
      "shield break capped",
      shieldBreak,
      "assassin",
      threatsOf({ shielders: ["A", "B", "C", "D"] }),
      6,
      ["Shield break vs A, B, C, D"],
    ],
    ["penetration, one tank", pen, "fighter", threatsOf({ tanks: ["A"] }), 0, []],
    [
      "penetration, two tanks",
      pen,
      "fighter",
      threatsOf({ tanks: ["A", "B"] }),
      3,
      ["Penetration vs tanks: A, B"],
    ],
    ["tenacity, one cc", tenacity, "tank", threatsOf({ ccChampions: ["A"] }), 0, []],
    [
      "tenacity, two cc",
      tenacity,
      "tank",
      threatsOf({ ccChampions: ["A", "B"] }),
      3,
      ["Tenacity vs heavy CC (A, B)"],
    ],
  ] as const)("%s", (_, subject, role, threats, bonus, reasons) => {
    expect(situationalBonus(subject, role, threats)).toEqual({ bonus, reasons: [...reasons] });
  });

  it("adds every applicable bonus in a fixed order", () => {
    const everything = item({
      tags: ["Armor", "SpellBlock", "Health", "Tenacity"],
      description: "Grievous Wounds; max health damage",
    });
    const threats = threatsOf({
      adShare: 0.8,
      apShare: 0.2,
      fed: [{ champion: "Lux", kda: "5/0/3", damage: "AP" }],
      healers: ["Soraka"],
      tanks: ["Ornn", "Sion"],
      ccChampions: ["Sion", "Leona"],
    });
    expect(situationalBonus(everything, "tank", threats).reasons).toEqual([
      "Enemy team 80% AD",
      "Magic resist vs fed Lux",
      "Anti-heal vs Soraka",
      "Penetration vs tanks: Ornn, Sion",
      "Tenacity vs heavy CC (Sion, Leona)",
    ]);
  });

  it("scores the fit plus the bonus, with core stats when nothing else applies", () => {
    const plate = item({ tags: ["Health", "Armor", "AbilityHaste"] });
    const threats = threatsOf({ adShare: 0.75, apShare: 0.25 });
    expect(scoreItem(plate, "tank", threats)).toEqual({
      score: 7.5,
      reasons: ["Enemy team 75% AD"],
    });
    expect(scoreItem(plate, "tank", threatsOf())).toEqual({
      score: 4.5,
      reasons: ["Core stats for tank"],
    });
    expect(scoreItem(plate, "marksman", threats)).toBeNull();
    expect(scoreItem(antiHeal, "assassin", threatsOf())).toEqual({
      score: 0.5,
      reasons: ["Core stats for assassin"],
    });
  });
});

describe("scoreBoots", () => {
  it.each([
    ["marksman", ["Boots", "AttackSpeed"], threatsOf(), 2, ["Best boots for marksman"]],
    ["tank", ["Boots", "CooldownReduction"], threatsOf(), 2, ["Best boots for tank"]],
    ["mage", ["Boots", "AttackSpeed"], threatsOf(), 0, ["Best boots for mage"]],
    [
      "mage",
      ["Boots", "Armor"],
      threatsOf({ adShare: 0.6, apShare: 0.4 }),
      1.2,
      ["Enemy team 60% AD"],
    ],
    [
      "fighter",
      ["Boots", "SpellBlock", "Tenacity"],
      threatsOf({ ccChampions: ["A", "B"], healers: ["C"] }),
      3,
      ["Tenacity vs heavy CC (A, B)"],
    ],
  ] as const)("%s with %j", (role, tags, threats, score, reasons) => {
    const boots = item({ tags: [...tags], description: "Grievous Wounds" });
    const result = scoreBoots(boots, role, threats);
    expect(result.score).toBeCloseTo(score, 10);
    expect(result.reasons).toEqual(reasons);
  });
});

describe("isCompletedItem and isTier1Boots", () => {
  const outOfStore = item({ inStore: false });
  const table: Record<string, ItemData> = {
    "20": outOfStore,
    "21": item({ gold: { total: 500, purchasable: false } }),
    "22": item(),
  };
  it.each([
    ["a plain 1500-gold item", "3000", item(), true],
    ["id 10000", "10000", item(), false],
    ["1499 gold", "3000", item({ gold: { total: 1499, purchasable: true } }), false],
    ["not purchasable", "3000", item({ gold: { total: 3000, purchasable: false } }), false],
    ["out of the store", "3000", outOfStore, false],
    ["hidden from all", "3000", item({ hideFromAll: true }), false],
    ["champion only", "3000", item({ requiredChampion: "Kalista" }), false],
    ["needing an ally", "3000", item({ requiredAlly: "Ornn" }), false],
    ["off the map", "3000", item({ maps: { "11": false, "12": true } }), false],
    ["a consumable", "3000", item({ tags: ["Consumable"] }), false],
    ["a trinket", "3000", item({ tags: ["Trinket"] }), false],
    ["building into unbuyable items only", "3000", item({ into: ["20", "21"] }), true],
    ["building into a buyable item", "3000", item({ into: ["20", "22"] }), false],
    ["building into an unknown id", "3000", item({ into: ["99"] }), false],
  ])("%s: %s", (_, id, subject, expected) => {
    expect(isCompletedItem(id, subject, "11", table)).toBe(expected);
  });

  it("treats an item that builds into anything as unfinished without a table", () => {
    expect(isCompletedItem("3000", item({ into: ["20"] }), "11")).toBe(false);
    expect(isCompletedItem(3000, item({ into: [] }), "11")).toBe(true);
  });

  it.each([
    ["upgraded boots", "3047", item({ tags: ["Boots"], from: ["1001", "1029"] }), true],
    [
      "upgraded boots out of the store",
      "3047",
      item({ tags: ["Boots"], from: ["1001"], inStore: false }),
      true,
    ],
    ["the basic boots", "1001", item({ tags: ["Boots"] }), false],
    ["an arena copy", "223047", item({ tags: ["Boots"], from: ["1001"] }), false],
    ["not tagged boots", "3047", item({ from: ["1001"] }), false],
    [
      "champion only",
      "3047",
      item({ tags: ["Boots"], from: ["1001"], requiredChampion: "Cassiopeia" }),
      false,
    ],
    [
      "off the map",
      "3047",
      item({ tags: ["Boots"], from: ["1001"], maps: { "11": true, "12": false } }),
      false,
    ],
  ])("isTier1Boots of %s", (_, id, subject, expected) => {
    expect(isTier1Boots(id, subject, "12")).toBe(expected);
  });
});

describe("itemGold", () => {
  it("counts each known entry once and applies the filter", () => {
    const data = staticDataOf(threatItems);
    const player = livePlayer("Any", [1, 2, 2, 404]);
    player.items[0].count = 5;
    expect(itemGold(player, data)).toBe(1800);
    expect(itemGold(player, data, (i) => i.tags.includes("Damage"))).toBe(800);
  });
});

describe("blendItemStats", () => {
  const blend: StatsBlend = {
    championGames: 200,
    championWinRate: 0.5,
    items: new Map([
      ["7", { games: 7, winRate: 0.9 }],
      ["10", { games: 20, winRate: 0.6 }],
      ["40", { games: 40, winRate: 0.56 }],
      ["70", { games: 40, winRate: 0.7 }],
      ["80", { games: 40, winRate: 0.3 }],
    ]),
  };
  const core = { score: 3, reasons: ["Core stats for mage"] };

  it.each([
    ["no blend", core, "40", undefined, core],
    ["no record", core, "1", blend, core],
    ["a record of 7 games", core, "7", blend, core],
    ["an unscored item at share 0.1", null, "10", blend, null],
    [
      "an unscored item at share 0.2",
      null,
      "40",
      blend,
      { score: 2.7, reasons: ["56% WR in 40 games"] },
    ],
    [
      "a win rate 0.2 above, capped",
      core,
      "70",
      blend,
      { score: 7.2, reasons: ["70% WR in 40 games"] },
    ],
    [
      "a win rate 0.2 below, capped",
      core,
      "80",
      blend,
      { score: 1.2, reasons: ["30% WR in 40 games"] },
    ],
    [
      "a situational score keeps its reasons",
      { score: 5, reasons: ["Anti-heal vs Soraka"] },
      "40",
      blend,
      { score: 7.7, reasons: ["Anti-heal vs Soraka", "56% WR in 40 games"] },
    ],
  ])("%s", (_, score, id, withBlend, expected) => {
    const result = blendItemStats(score, id, withBlend);
    if (expected === null) expect(result).toBeNull();
    else
      expect(result).toEqual({
        score: expect.closeTo(expected.score, 10),
        reasons: expected.reasons,
      });
  });
});
