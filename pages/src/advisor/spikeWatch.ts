// Enemy alerts (finished items, the lane opponent's key levels), the drake count and the
// player's live statistics against the champion's averages.
import type { StaticData } from "../shared/staticData/staticData";
import type { Benchmarks } from "../shared/stats/statsTypes";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { championIdOf, championNameOf } from "../shared/game/champions";
import { dragonKillTeam, liveEvents, playerIdentity } from "../shared/game/liveGame";
import { mapKeyFor } from "./items";
import { itemName } from "./lookup";
import { creepScoreStep } from "./laneBoard";
import { completedItems } from "./slotOptions";
import { positionOf } from "../shared/game/positions";

export const alertLevels: readonly number[] = [6, 11, 16];
export const alertLifeSeconds = 45;
export const alertLimit = 3;
export const statsStartSeconds = 180;
export const csCutoff = 2;
export const aheadRatio = 1.1;
export const behindRatio = 0.9;
export const noDeathsRatio = 2;

export interface EnemySnapshot {
  players: Map<string, { items: string[]; level: number }>;
}

export interface SpikeAlert {
  key: string;
  championId: string;
  champion: string;
  kind: "item" | "level";
  itemId?: string;
  text: string;
  at: number;
  laneOpponent: boolean;
}

export interface LiveObjectives {
  drakes: { ally: number; enemy: number };
}

export type LiveStatKey = "cs" | "vision" | "takedowns" | "deaths";

export interface LiveStatRow {
  key: LiveStatKey;
  label: string;
  value: number;
  /** The champion's average; null where no fair one exists (a custom or bot game). */
  average: number | null;
  ratio: number;
  /** The verdict the figures support; null without an average. */
  tone: RatioTone | null;
}

export type RatioTone = "ahead" | "behind" | "even";

/** A player's identity across snapshots: the Riot ID, else the summoner name. */
export const playerKey = playerIdentity;

/** The enemies' completed items and levels at this poll. */
export function enemySnapshot(
  live: LiveGameData,
  active: LivePlayer,
  data: StaticData,
  mapKey = mapKeyFor(live.gameData.mapNumber),
): EnemySnapshot {
  const players: EnemySnapshot["players"] = new Map();
  for (const player of live.allPlayers) {
    if (player.team === active.team) continue;
    players.set(playerKey(player), {
      items: completedItems(player, data, mapKey),
      level: player.level,
    });
  }
  return { players };
}

function levelText(champion: string, level: number): string {
  return level === 6
    ? `${champion} hit level 6: ultimate online`
    : `${champion} hit level ${level}: stronger ultimate`;
}

/** The alerts of this poll: items the enemies finished and key levels of the lane opponent. */
export function detectSpikes(
  previous: EnemySnapshot | null | undefined,
  current: EnemySnapshot,
  live: LiveGameData,
  active: LivePlayer,
  data: StaticData,
): SpikeAlert[] {
  if (!previous) return [];
  const at = live.gameData.gameTime;
  const alerts: SpikeAlert[] = [];
  for (const player of live.allPlayers) {
    if (player.team === active.team) continue;
    const key = playerKey(player);
    const before = previous.players.get(key);
    const now = current.players.get(key);
    if (!before || !now) continue;
    const championId = championIdOf(player, data);
    const champion = championNameOf(player, data);
    const laneOpponent = positionOf(active) !== "" && positionOf(player) === positionOf(active);
    const base = { championId, champion, at, laneOpponent };
    for (const itemId of now.items) {
      if (before.items.includes(itemId)) continue;
      const text = `${champion} finished ${itemName(data, itemId)}`;
      alerts.push({ key: `${key}|item|${itemId}`, ...base, kind: "item", itemId, text });
    }
    if (!laneOpponent) continue;
    const reached = alertLevels.filter((l) => l > before.level && l <= now.level);
    const level = reached.at(-1);
    if (level !== undefined) {
      alerts.push({
        key: `${key}|level|${level}`,
        ...base,
        kind: "level",
        text: levelText(champion, level),
      });
    }
  }
  return alerts;
}

/** The alerts to keep and show: fresh, lane opponent first, newest first, at most three. */
export function mergeSpikes(
  kept: readonly SpikeAlert[],
  fresh: readonly SpikeAlert[],
  gameTime: number,
): SpikeAlert[] {
  const byKey = new Map<string, SpikeAlert>();
  for (const alert of [...kept, ...fresh]) if (!byKey.has(alert.key)) byKey.set(alert.key, alert);
  return [...byKey.values()]
    .filter((alert) => gameTime - alert.at < alertLifeSeconds && alert.at <= gameTime)
    .sort((a, b) => Number(b.laneOpponent) - Number(a.laneOpponent) || b.at - a.at)
    .slice(0, alertLimit);
}

/** Elemental drakes taken by each side; null off Summoner's Rift. */
export function liveObjectives(live: LiveGameData, team: string): LiveObjectives | null {
  if (live.gameData.mapNumber !== 11) return null;
  const drakes = { ally: 0, enemy: 0 };
  for (const event of liveEvents(live)) {
    if (event.EventName !== "DragonKill" || event.DragonType === "Elder") continue;
    const killer = dragonKillTeam(live, event);
    if (killer === null) continue;
    drakes[killer === team ? "ally" : "enemy"] += 1;
  }
  return { drakes };
}

/**
 * The player's per-minute statistics against the champion's; none before three minutes. Without
 * benchmarks (no fair ones for the game's mode) the figures come without averages or verdicts.
 * The creep score is the game's, refreshed every 10 minions: it is called behind only when even
 * a count 9 higher would be, and ahead only when the count given already is.
 */
export function liveStatRows(
  scores: LivePlayer["scores"],
  gameTime: number,
  bench: Benchmarks | null,
): LiveStatRow[] {
  if (gameTime < statsStartSeconds) return [];
  const minutes = gameTime / 60;
  const row = (key: LiveStatKey, label: string, total: number, mean?: number): LiveStatRow => {
    const value = total / minutes;
    const average = bench ? (mean ?? 0) : null;
    const ratio = average !== null && average > 0 ? value / average : 1;
    return { key, label, value, average, ratio, tone: average !== null ? ratioTone(ratio) : null };
  };
  const deaths = row("deaths", "Deaths/min", scores.deaths, bench?.deaths);
  // Fewer deaths is better: the ratio is inverted, and no death at all counts as far ahead.
  const deathsAverage = deaths.average ?? 0;
  deaths.ratio =
    deaths.value > 0 ? (deathsAverage > 0 ? deathsAverage / deaths.value : 1) : noDeathsRatio;
  if (deaths.tone !== null) deaths.tone = ratioTone(deaths.ratio);
  const cs = row("cs", "CS/min", scores.creepScore, bench?.cs);
  if (cs.tone !== null && cs.average) {
    const most = (scores.creepScore + creepScoreStep - 1) / minutes / cs.average;
    cs.tone = cs.ratio >= aheadRatio ? "ahead" : most <= behindRatio ? "behind" : "even";
  }
  const rows = [
    cs,
    row("vision", "Vision/min", scores.wardScore ?? 0, bench?.vision),
    row("takedowns", "Takedowns/min", scores.kills + scores.assists, bench?.takedowns),
    deaths,
  ];
  return bench && (bench.cs ?? 0) < csCutoff ? rows.slice(1) : rows;
}

export function ratioTone(ratio: number): RatioTone {
  if (ratio >= aheadRatio) return "ahead";
  if (ratio <= behindRatio) return "behind";
  return "even";
}
