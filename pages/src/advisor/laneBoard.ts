// The lane board (lane-by-lane gold and creep-score differences) and the statistics blend.
import type { StaticData } from "../shared/staticData/staticData";
import type { ChampionDetail } from "../shared/stats/statsTypes";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { championIdOf, championNameOf, championOf } from "../shared/game/champions";
import { figure } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import { itemGold } from "./items";
import type { StatsBlend } from "./threatModel";
import { lanePositions, positionOf } from "../shared/game/positions";

export interface LanePlayer {
  championId: string;
  /** A champion the static data does not know yet: shown with a placeholder icon. */
  unknown?: true;
  name: string;
  riotId?: string;
  cs: number;
  gold: number;
  level: number;
}

export interface Lane {
  position: string;
  ally: LanePlayer;
  enemy: LanePlayer;
  goldDiff: number;
  csDiff: number;
}

export interface LaneBoard {
  myTeam: string;
  lanes: Lane[];
  teamGold: { ally: number; enemy: number };
}

export { lanePositions };

/**
 * The game refreshes a creep score every 10 minions: each one it gives is a multiple of 10 and
 * the true count can be up to 9 higher.
 */
export const creepScoreStep = 10;

/** A lane's creep-score difference as far as the game can tell it: one within a step of the
 * refresh (the true counts may be equal) is none. */
export function csLead(diff: number): number {
  return Math.abs(diff) < creepScoreStep ? 0 : diff;
}

/** A count of the game's (creep score, level): a whole number from a plausible one, else 0. */
const countOf = (value: unknown): number => Math.max(0, Math.round(figure(value) ?? 0));

export function lanePlayer(player: LivePlayer, data: StaticData): LanePlayer {
  const { riotId } = player;
  const unknown = championOf(player, data) === undefined;
  return {
    championId: championIdOf(player, data),
    ...(unknown ? { unknown: true as const } : {}),
    name: championNameOf(player, data),
    ...(typeof riotId === "string" ? { riotId } : {}),
    cs: countOf(isRecord(player.scores) ? player.scores.creepScore : undefined),
    gold: itemGold(player, data),
    level: countOf(player.level),
  };
}

/** Pairs each lane's ally with the enemy of the same position; positive diffs favour `team`. A
 * player the game sends as no record is left out. */
export function laneBoard(live: LiveGameData, data: StaticData, team: string): LaneBoard {
  const players = (Array.isArray(live.allPlayers) ? live.allPlayers : []).filter(
    (player): player is LivePlayer => isRecord(player),
  );
  const lanes: Lane[] = [];
  for (const position of lanePositions) {
    const ally = players.find((p) => p.team === team && positionOf(p) === position);
    const enemy = players.find((p) => p.team !== team && positionOf(p) === position);
    if (!ally || !enemy) continue;
    const a = lanePlayer(ally, data);
    const e = lanePlayer(enemy, data);
    lanes.push({ position, ally: a, enemy: e, goldDiff: a.gold - e.gold, csDiff: a.cs - e.cs });
  }
  const teamGold = { ally: 0, enemy: 0 };
  for (const player of players) {
    teamGold[player.team === team ? "ally" : "enemy"] += itemGold(player, data);
  }
  return { myTeam: team, lanes, teamGold };
}

/** The part of a champion detail (or a detail-shaped sub-record) that the item scores blend. */
export type BlendSource = Pick<ChampionDetail, "games" | "winRate" | "items">;

export function statsBlend(detail: BlendSource): StatsBlend {
  const items: StatsBlend["items"] = new Map();
  for (const entry of detail.items ?? []) {
    items.set(String(entry.itemId), { games: entry.games, winRate: entry.winRate });
  }
  return { championGames: detail.games, championWinRate: detail.winRate, items };
}
