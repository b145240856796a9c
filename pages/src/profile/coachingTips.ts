// The ranked list of coaching tips drawn from the player's recent games.
import { riftQueues, type GameRecord } from "../shared/stats/matchHistory";
import { roundHalfUp } from "../shared/ui/numberFormats";
import { championRecords, countedGames, mainPosition, summarizeGames } from "./historyStats";

export interface Tip {
  /** A higher weight is shown first. */
  weight: number;
  title: string;
  detail: string;
}

/** CS per minute a player of each position should reach; supports are not measured on it. */
export const csTargets: Readonly<Record<string, number>> = {
  TOP: 7,
  JUNGLE: 6,
  MIDDLE: 7.5,
  BOTTOM: 8,
};

/** Vision score per minute a player of each position should reach. */
export const visionTargets: Readonly<Record<string, number>> = {
  TOP: 0.7,
  JUNGLE: 1.1,
  MIDDLE: 0.8,
  BOTTOM: 0.8,
  UTILITY: 2.2,
};

export const tipRoleWords: Readonly<Record<string, string>> = {
  TOP: "top",
  JUNGLE: "jungle",
  MIDDLE: "mid",
  BOTTOM: "bot lane",
  UTILITY: "support",
};

/** Fewer counted games than this give no tips. */
export const minTipGames = 5;

export function tipRoleWord(position: string, capitalise = false): string {
  const word = tipRoleWords[position] ?? position.toLowerCase();
  return capitalise ? word.charAt(0).toUpperCase() + word.slice(1) : word;
}

const oneDecimal = (n: number): string => n.toFixed(1);
/** Decimal halves round up, as the tip texts want: (7.5 - 5.98) x 25 = 37.5 gives 38, even
 * where the product comes out as 37.4999... in binary. */
const whole = roundHalfUp;
/** a < b beyond float noise: a figure exactly on a line (1.65 against 0.75 x 2.2) is not
 * below it. */
const below = (a: number, b: number): boolean => a < b - 1e-9;
const has = (table: Readonly<Record<string, number>>, key: string): boolean =>
  Object.prototype.hasOwnProperty.call(table, key);

/** Counted games before the newest counted win; all of them when none was won. */
function lossStreak(counted: readonly GameRecord[]): number {
  const firstWin = counted.findIndex((g) => g.win);
  return firstWin === -1 ? counted.length : firstWin;
}

export function buildTips(
  games: readonly GameRecord[],
  championName: (championId: number) => string,
): Tip[] {
  const counted = countedGames(games);
  if (counted.length < minTipGames) return [];
  const summary = summarizeGames(counted);
  const position = mainPosition(counted);
  // The farming and vision rules measure per minute: a game of unknown length has no figure to
  // give them, so it neither enters their summary nor makes up their five games.
  const mainRole = counted.filter(
    (g) => g.position === position && riftQueues.has(g.queueId) && g.durationMin !== null,
  );
  const roleSummary = summarizeGames(mainRole);
  const tips: Tip[] = [];

  if (mainRole.length >= 5 && has(csTargets, position)) {
    const target = csTargets[position];
    const cs = roleSummary.csPerMin;
    if (below(cs, target - 0.5)) {
      const minions = whole((target - cs) * 25);
      tips.push({
        weight: 3 + (target - cs),
        title: `Farm more: ${oneDecimal(cs)} CS/min`,
        detail:
          `Aim for ${target}+ CS per minute in ${tipRoleWord(position)}. That's about ${minions} ` +
          `more minions by 25 minutes, roughly ${minions * 21} gold. Keep farming the side wave ` +
          "between fights instead of grouping early.",
      });
    }
  }

  const deaths = summary.avgDeaths;
  if (deaths > 6) {
    const losses = counted.filter((g) => !g.win);
    const lossDeaths =
      losses.length === 0 ? 0 : losses.reduce((n, g) => n + g.deaths, 0) / losses.length;
    tips.push({
      weight: 2 + (deaths - 6),
      title: `Die less: ${oneDecimal(deaths)} deaths per game`,
      detail:
        `You average ${oneDecimal(lossDeaths)} deaths in losses. Before walking into fog, check ` +
        "where the enemy jungler was last seen, and back off when your lane opponent has more " +
        "items.",
    });
  }

  if (mainRole.length >= 5 && has(visionTargets, position)) {
    const target = visionTargets[position];
    const vision = roleSummary.visionPerMin;
    if (below(vision, 0.75 * target)) {
      tips.push({
        weight: 1.5,
        title: `More vision: ${oneDecimal(vision)} vision/min`,
        detail:
          `${tipRoleWord(position, true)} players should be near ${target}. Buy a Control Ward ` +
          "on every back and use your trinket on cooldown, especially before dragon and Baron.",
      });
    }
  }

  const records = championRecords(counted);
  if (records.length >= 8) {
    tips.push({
      weight: 1.2,
      title: `Narrow your pool: ${records.length} champions in ${counted.length} games`,
      detail:
        "Sticking to 2 or 3 champions per role means you learn their matchups and timings faster.",
    });
  }

  let best: (typeof records)[number] | undefined;
  for (const r of records) {
    if (r.games >= 3 && (!best || r.wins / r.games > best.wins / best.games)) best = r;
  }
  if (best && best.wins / best.games >= 0.6 && best.games < counted.length / 2) {
    const name = championName(best.championId);
    tips.push({
      weight: 1,
      title: `Play more ${name}`,
      detail:
        `You've won ${best.wins} of ${best.games} on ${name} ` +
        `(${whole((100 * best.wins) / best.games)}%), well above your ` +
        `${whole(100 * summary.winRate)}% overall.`,
    });
  }

  const streak = lossStreak(counted);
  if (streak >= 3) {
    tips.push({
      weight: 2.5,
      title: `${streak} losses in a row`,
      detail:
        "Tilt is real. Take a break, or switch to a normal game on your comfort pick before " +
        "queuing ranked again.",
    });
  }

  return tips.sort((a, b) => b.weight - a.weight);
}
