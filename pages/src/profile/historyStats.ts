// Numbers drawn from the player's recent games: summaries, per-champion records, the main
// position and the player's own best picks for a position. Every function takes the history
// newest first, as getMyHistory delivers it; tie orders depend on that.
import { riftQueues, type GameRecord } from "../shared/stats/matchHistory";

export interface GamesSummary {
  games: number;
  wins: number;
  /** 0..1; 0 without games. */
  winRate: number;
  kda: number;
  avgKills: number;
  avgDeaths: number;
  avgAssists: number;
  /** Over the Summoner's Rift games only. */
  csPerMin: number;
  /** Over the Summoner's Rift games only. */
  visionPerMin: number;
  damagePerMin: number;
}

export interface ChampionRecord {
  championId: number;
  games: number;
  wins: number;
  kda: number;
}

export const countedGames = (games: readonly GameRecord[]): GameRecord[] =>
  games.filter((g) => g.counted);

/** Counted games of the Summoner's Rift queues. */
export const riftGames = (games: readonly GameRecord[]): GameRecord[] =>
  games.filter((g) => g.counted && riftQueues.has(g.queueId));

const sum = <G extends GameRecord>(games: readonly G[], value: (g: G) => number): number =>
  games.reduce((total, g) => total + value(g), 0);

const kdaOf = (kills: number, deaths: number, assists: number): number =>
  (kills + assists) / Math.max(1, deaths);

/** A divisor that is never 0. */
const nonZero = (n: number): number => (n === 0 ? 1 : n);

/** The games whose length is known; only they enter the per-minute figures. */
const timed = (games: readonly GameRecord[]): (GameRecord & { durationMin: number })[] =>
  games.filter((g): g is GameRecord & { durationMin: number } => g.durationMin !== null);

export function summarizeGames(games: readonly GameRecord[]): GamesSummary {
  const counted = countedGames(games);
  const rift = timed(counted.filter((g) => riftQueues.has(g.queueId)));
  const timedCounted = timed(counted);
  const n = counted.length;
  const wins = counted.filter((g) => g.win).length;
  const kills = sum(counted, (g) => g.kills);
  const deaths = sum(counted, (g) => g.deaths);
  const assists = sum(counted, (g) => g.assists);
  const riftMinutes = nonZero(sum(rift, (g) => g.durationMin));
  const minutes = nonZero(sum(timedCounted, (g) => g.durationMin));
  const perGame = nonZero(n);
  return {
    games: n,
    wins,
    winRate: n === 0 ? 0 : wins / n,
    kda: kdaOf(kills, deaths, assists),
    avgKills: kills / perGame,
    avgDeaths: deaths / perGame,
    avgAssists: assists / perGame,
    csPerMin: sum(rift, (g) => g.cs) / riftMinutes,
    visionPerMin: sum(rift, (g) => g.visionScore) / riftMinutes,
    damagePerMin: sum(timedCounted, (g) => g.damage) / minutes,
  };
}

/** One record per champion of the counted games, most played first, then most won; remaining
 * ties keep the order of each champion's first game in the input. */
export function championRecords(games: readonly GameRecord[]): ChampionRecord[] {
  type Totals = { games: number; wins: number; k: number; d: number; a: number };
  const totals = new Map<number, Totals>();
  for (const g of countedGames(games)) {
    const t = totals.get(g.championId) ?? { games: 0, wins: 0, k: 0, d: 0, a: 0 };
    t.games += 1;
    if (g.win) t.wins += 1;
    t.k += g.kills;
    t.d += g.deaths;
    t.a += g.assists;
    totals.set(g.championId, t);
  }
  const records = [...totals].map(([championId, t]) => ({
    championId,
    games: t.games,
    wins: t.wins,
    kda: kdaOf(t.k, t.d, t.a),
  }));
  // Array sort is stable, so equal records keep their first-game order.
  return records.sort((a, b) => b.games - a.games || b.wins - a.wins);
}

/** The player's best champions of the Rift games in a position (any letter case), leaving out
 * those in `unavailable`. */
export function yourPicksForPosition(
  games: readonly GameRecord[],
  position: string,
  unavailable: ReadonlySet<number>,
  count = 5,
): ChampionRecord[] {
  const wanted = position.toUpperCase();
  const inPosition = games.filter((g) => riftQueues.has(g.queueId) && g.position === wanted);
  return championRecords(inPosition)
    .filter((r) => !unavailable.has(r.championId))
    .slice(0, count);
}

/** The position of most counted games; a tie goes to the position played most recently; an
 * empty text when no counted game has a position. */
export function mainPosition(games: readonly GameRecord[]): string {
  const counts = new Map<string, number>();
  for (const g of countedGames(games)) {
    if (g.position) counts.set(g.position, (counts.get(g.position) ?? 0) + 1);
  }
  let best = "";
  let bestCount = 0;
  for (const [position, n] of counts) {
    if (n > bestCount) {
      best = position;
      bestCount = n;
    }
  }
  return best;
}
