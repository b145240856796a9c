// The home tab's rules: how long ago a game ended, which games the review can open, and what the
// Champions card says when it has no champion to list.
import { momentOf } from "../shared/ui/locale";
import type { GameRecord } from "../shared/stats/matchHistory";
import type { ChampionRecord } from "./historyStats";
import { figureOrZero, missingText, roundHalfUp } from "../shared/ui/numberFormats";

/** "12m ago", "5h ago" or "3d ago", halves upward; less than half a minute ago (or a time in
 * the future) reads "just now", and a time that is no time reads "–". */
export function timeAgo(time: number, now = Date.now()): string {
  const moment = momentOf(time);
  if (moment === null || moment <= 0) return missingText;
  const minutes = Math.max(0, roundHalfUp((now - moment) / 60_000));
  if (minutes === 0) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = roundHalfUp(minutes / 60);
  if (hours < 48) return `${hours}h ago`;
  return `${roundHalfUp(hours / 24)}d ago`;
}

/** When a game ended: its start plus its length, so a game just over reads "just now", not its
 * length again. */
export function endedAt(game: GameRecord): number {
  const length = Math.max(0, figureOrZero(game.durationMin));
  return game.createdAt + length * 60_000;
}

/** A match the review can open: counted, with a match identifier. */
export const isReviewable = (game: GameRecord): boolean => game.counted && !!game.matchId;

/**
 * What the Champions card says in place of its list, or null when it lists a champion: the
 * history still loading, no game at all, games of which none counts (Swarm, Teamfight Tactics,
 * customs, modes the program does not know) or champions the game data do not know yet.
 */
export function championsNote(
  games: readonly GameRecord[] | null,
  records: readonly ChampionRecord[],
  known: (championId: number) => boolean,
): string | null {
  if (games === null) return "Loading match history…";
  if (records.some((record) => known(record.championId))) return null;
  if (games.length === 0) return "No recent games found.";
  if (records.length === 0) return "None of your recent games counts toward champion records.";
  return "Your recent champions are not in this patch's game data yet.";
}
