// Champion roles, the enemy team's threat model and item scoring for a role against it.
import type { ChampionData, ItemData, StaticData } from "../shared/staticData/staticData";
import type { LivePlayer } from "../shared/game/liveGame";
import { championOrUnknown } from "../shared/game/champions";
import {
  hasHaste,
  hasTag,
  isAntiHealItem,
  isDefensiveItem,
  isHealShieldPowerItem,
  isPenetrationItem,
  isShieldBreakItem,
  itemGold,
} from "./items";
import { itemById } from "./lookup";
import { formatCount, formatPercentHalfUp } from "../shared/ui/numberFormats";
import { clamp } from "./numbers";

export type RoleClass = "mage" | "marksman" | "assassin" | "fighter" | "tank" | "enchanter";
export type DamageKind = "AD" | "AP";

export interface FedEnemy {
  champion: string;
  kda: string;
  damage: DamageKind;
}

export interface Threats {
  adShare: number;
  apShare: number;
  healers: string[];
  shielders: string[];
  tanks: string[];
  ccChampions: string[];
  fed: FedEnemy[];
  focus?: { champion: string; damage: DamageKind };
}

export interface ItemScore {
  score: number;
  reasons: string[];
}

/** A champion's item statistics, as `blendItemStats` mixes them into scores. */
export interface StatsBlend {
  championGames: number;
  championWinRate: number;
  items: Map<string, { games: number; winRate: number }>;
}

export const focusWeight = 3;
export const blendMinItemGames = 8;
export const blendMinItemShare = 0.15;

export const healerChampions: ReadonlySet<string> = new Set(
  (
    "Aatrox Briar DrMundo Fiddlesticks Illaoi Maokai Milio Nami Nasus Olaf Senna " +
    "Seraphine Sona Soraka Swain Sylas Vladimir Volibear Warwick Yuumi Zac Gwen Kayn " +
    "Trundle"
  ).split(" "),
);
export const shielderChampions: ReadonlySet<string> = new Set(
  (
    "Janna Karma Lulu Lux Orianna Rakan Renata Seraphine Sett Shen Sion Taric Yasuo Yone " +
    "Milio Mordekaiser Riven Ivern Rell Skarner"
  ).split(" "),
);
export const hardCcChampions: ReadonlySet<string> = new Set(
  (
    "Alistar Amumu Annie Ashe Braum Leona Lissandra Malphite Maokai Morgana Nautilus " +
    "Neeko Ornn Rammus Rell Sejuani Sion Thresh Veigar Zac Zyra Taric Skarner Vi Warwick " +
    "Galio Poppy Blitzcrank"
  ).split(" "),
);

export const bootsStatByRole: Record<RoleClass, string> = {
  mage: "MagicPenetration",
  marksman: "AttackSpeed",
  assassin: "AbilityHaste",
  fighter: "AbilityHaste",
  tank: "AbilityHaste",
  enchanter: "AbilityHaste",
};

export function roleClass(champion: ChampionData): RoleClass {
  const [first, second] = champion.tags;
  const { attack, magic } = champion.info;
  if (first === "Support" && second !== "Tank" && second !== "Assassin") {
    return magic >= attack ? "enchanter" : "fighter";
  }
  if (magic > attack + 1) return first === "Tank" ? "tank" : "mage";
  switch (first) {
    case "Marksman":
      return "marksman";
    case "Tank":
      return "tank";
    case "Assassin":
      return "assassin";
    case "Mage":
      return "mage";
    case "Support":
      return second === "Tank" ? "tank" : "assassin";
    default:
      return "fighter";
  }
}

export function isSquishyRole(role: RoleClass): boolean {
  return role === "mage" || role === "marksman" || role === "assassin" || role === "enchanter";
}

// Sum of the weights of the item's tags; `haste` stands for AbilityHaste or CooldownReduction.
function tagSum(item: ItemData, weights: Record<string, number>): number {
  let sum = 0;
  for (const [tag, weight] of Object.entries(weights)) {
    if (tag === "haste" ? hasHaste(item) : hasTag(item, tag)) sum += weight;
  }
  return sum;
}

/** How well an item suits a role; 0 or less means it does not fit. */
export function itemFitScore(item: ItemData, role: RoleClass): number {
  const has = (...tags: string[]) => hasTag(item, ...tags);
  switch (role) {
    case "mage":
      if (!has("SpellDamage") || has("CriticalStrike")) return 0;
      return 3 + tagSum(item, { MagicPenetration: 1.5, haste: 1, Mana: 0.5 });
    case "marksman":
      if (has("SpellDamage") || !has("Damage", "CriticalStrike", "AttackSpeed")) return 0;
      return tagSum(item, {
        CriticalStrike: 2.5,
        AttackSpeed: 2,
        Damage: 2,
        OnHit: 1,
        LifeSteal: 0.5,
      });
    case "assassin":
      if (has("SpellDamage") || !has("Damage") || has("CriticalStrike")) return 0;
      return 2.5 + tagSum(item, { ArmorPenetration: 2.5, haste: 1 });
    case "fighter":
      if (has("SpellDamage", "CriticalStrike") || !has("Damage", "Health")) return 0;
      return (
        tagSum(item, { Damage: 2, Health: 2, haste: 1.5 }) +
        (has("LifeSteal", "SpellVamp") ? 0.5 : 0)
      );
    case "tank":
      if (!has("Health", "Armor", "SpellBlock") || has("CriticalStrike")) return 0;
      return (
        tagSum(item, { Health: 2, Armor: 1.5, SpellBlock: 1.5, haste: 1, Aura: 0.5 }) -
        (has("Damage", "AttackSpeed", "SpellDamage") ? 1.5 : 0)
      );
    case "enchanter": {
      const healShield = isHealShieldPowerItem(item);
      if (has("Damage", "CriticalStrike", "AttackSpeed")) return 0;
      if (!healShield && !has("ManaRegen", "SpellDamage")) return 0;
      return (
        (healShield ? 3 : 0) + tagSum(item, { ManaRegen: 1.5, haste: 1.5, SpellDamage: 1, Aura: 1 })
      );
    }
  }
}

function damageKind(physicalFraction: number): DamageKind {
  return physicalFraction >= 0.5 ? "AD" : "AP";
}

// The enemy's physical fraction: its kit's ratings, half-weighted with its item gold once it
// holds at least 1500 gold of damage items.
function physicalFraction(enemy: LivePlayer, champion: ChampionData, data: StaticData): number {
  const { attack, magic } = champion.info;
  const kit = attack / Math.max(1, attack + magic);
  const physical = itemGold(enemy, data, (i) =>
    hasTag(i, "Damage", "CriticalStrike", "AttackSpeed"),
  );
  const magical = itemGold(enemy, data, (i) => hasTag(i, "SpellDamage"));
  const total = physical + magical;
  return total >= 1500 ? 0.5 * kit + 0.5 * (physical / total) : kit;
}

// Files the enemy under the lists of the threat model it belongs to.
function addToLists(
  threats: Threats,
  enemy: LivePlayer,
  id: string,
  champion: ChampionData,
  f: number,
  data: StaticData,
): void {
  const name = champion.name;
  const holdsSustain = enemy.items.some((entry) => {
    const item = itemById(data, entry.itemID);
    return item !== undefined && hasTag(item, "LifeSteal", "SpellVamp");
  });
  if (healerChampions.has(id) || holdsSustain) threats.healers.push(name);
  if (shielderChampions.has(id)) threats.shielders.push(name);
  if (champion.tags[0] === "Tank" || itemGold(enemy, data, isDefensiveItem) >= 2500) {
    threats.tanks.push(name);
  }
  if (hardCcChampions.has(id)) threats.ccChampions.push(name);
  const { kills, deaths, assists } = enemy.scores;
  if (kills - deaths >= 3 && kills >= 4) {
    threats.fed.push({
      champion: name,
      kda: `${kills}/${deaths}/${assists}`,
      damage: damageKind(f),
    });
  }
}

/** What the enemy team threatens; the focused enemy weighs triple in the damage split. */
export function assessThreats(enemies: LivePlayer[], data: StaticData, focusId?: string): Threats {
  const threats: Threats = {
    adShare: 0.5,
    apShare: 0.5,
    healers: [],
    shielders: [],
    tanks: [],
    ccChampions: [],
    fed: [],
  };
  let physicalWeight = 0;
  let magicWeight = 0;
  for (const enemy of enemies) {
    // A champion the static data does not know yet counts by its items and scores alone.
    const champion = championOrUnknown(enemy, data);
    const id = champion.id;
    const f = physicalFraction(enemy, champion, data);
    const { kills, deaths } = enemy.scores;
    let weight = Math.max(0.5, 1 + (kills - deaths) / 6) + itemGold(enemy, data) / 10000;
    if (focusId !== undefined && id === focusId) {
      weight *= focusWeight;
      threats.focus = { champion: champion.name, damage: damageKind(f) };
    }
    physicalWeight += weight * f;
    magicWeight += weight * (1 - f);
    addToLists(threats, enemy, id, champion, f, data);
  }
  const sum = physicalWeight + magicWeight;
  if (sum > 0) {
    threats.adShare = physicalWeight / sum;
    threats.apShare = magicWeight / sum;
  }
  return threats;
}

export type DefenceStat = "Armor" | "SpellBlock";

/** How much the team needs armor or magic resist, and why; null when it hardly does. */
export function defenceNeed(
  stat: DefenceStat,
  threats: Threats,
  squishy: boolean,
): { need: number; reason: string } | null {
  const kind: DamageKind = stat === "Armor" ? "AD" : "AP";
  const share = stat === "Armor" ? threats.adShare : threats.apShare;
  const fed = threats.fed.filter((entry) => entry.damage === kind);
  const need = Math.max(0, share - 0.5) * 12 + 2 * fed.length;
  if (need <= 1 || (squishy && share <= 0.7 && fed.length === 0)) return null;
  const label = stat === "Armor" ? "Armor" : "Magic resist";
  let reason: string;
  if (threats.focus && threats.focus.damage === kind)
    reason = `${label} vs ${threats.focus.champion}`;
  else if (fed.length > 0) reason = `${label} vs fed ${fed.map((e) => e.champion).join(", ")}`;
  else reason = `Enemy team ${formatPercentHalfUp(share)} ${kind}`;
  return { need, reason };
}

// Adds the armor and magic resist needs the item answers.
function addDefence(item: ItemData, threats: Threats, squishy: boolean, into: ItemScore): void {
  for (const stat of ["Armor", "SpellBlock"] as const) {
    if (!hasTag(item, stat)) continue;
    const need = defenceNeed(stat, threats, squishy);
    if (need) {
      into.score += need.need;
      into.reasons.push(need.reason);
    }
  }
}

function addTenacity(item: ItemData, threats: Threats, into: ItemScore): void {
  const cc = threats.ccChampions;
  if (hasTag(item, "Tenacity") && cc.length >= 2) {
    into.score += 1.5 * cc.length;
    into.reasons.push(`Tenacity vs heavy CC (${cc.join(", ")})`);
  }
}

/** What the item is worth beyond its stats against this enemy team. */
export function situationalBonus(
  item: ItemData,
  role: RoleClass,
  threats: Threats,
): { bonus: number; reasons: string[] } {
  const result: ItemScore = { score: 0, reasons: [] };
  addDefence(item, threats, isSquishyRole(role), result);
  if (isAntiHealItem(item)) {
    if (threats.healers.length > 0) {
      result.score += Math.min(7, 2.5 * threats.healers.length);
      result.reasons.push(`Anti-heal vs ${threats.healers.join(", ")}`);
    } else {
      result.score -= 2;
    }
  }
  const breaksShields = role === "assassin" || role === "fighter" || role === "marksman";
  if (breaksShields && threats.shielders.length > 0 && isShieldBreakItem(item)) {
    result.score += Math.min(6, 2 * threats.shielders.length);
    result.reasons.push(`Shield break vs ${threats.shielders.join(", ")}`);
  }
  if (threats.tanks.length >= 2 && isPenetrationItem(item)) {
    result.score += 1.5 * threats.tanks.length;
    result.reasons.push(`Penetration vs tanks: ${threats.tanks.join(", ")}`);
  }
  addTenacity(item, threats, result);
  return { bonus: result.score, reasons: result.reasons };
}

/** The item's score for the role against the threats; null when it does not fit the role. */
export function scoreItem(item: ItemData, role: RoleClass, threats: Threats): ItemScore | null {
  const fit = itemFitScore(item, role);
  if (fit <= 0) return null;
  const { bonus, reasons } = situationalBonus(item, role, threats);
  return { score: fit + bonus, reasons: reasons.length > 0 ? reasons : [`Core stats for ${role}`] };
}

export function scoreBoots(item: ItemData, role: RoleClass, threats: Threats): ItemScore {
  const stat = bootsStatByRole[role];
  const matches = stat === "AbilityHaste" ? hasHaste(item) : hasTag(item, stat);
  const result: ItemScore = { score: matches ? 2 : 0, reasons: [] };
  addDefence(item, threats, false, result);
  addTenacity(item, threats, result);
  if (result.reasons.length === 0) result.reasons.push(`Best boots for ${role}`);
  return result;
}

/** Mixes the champion's record with the item into its score; may admit an unscored item. */
export function blendItemStats(
  score: ItemScore | null,
  itemId: string,
  blend?: StatsBlend | null,
): ItemScore | null {
  const record = blend?.items.get(itemId);
  if (!blend || !record || record.games < blendMinItemGames) return score;
  const share = record.games / Math.max(1, blend.championGames);
  if (!score && share < blendMinItemShare) return null;
  const base = score ?? { score: 0, reasons: [] };
  const delta = clamp((record.winRate - blend.championWinRate) * 25, -3, 3);
  return {
    score: base.score + delta + Math.min(4, share * 6),
    reasons: [
      ...base.reasons.filter((reason) => !reason.startsWith("Core stats")),
      `${formatPercentHalfUp(record.winRate)} WR in ${formatCount(record.games)} games`,
    ],
  };
}
