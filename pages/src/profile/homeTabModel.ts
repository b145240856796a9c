// The home tab's rules: how long ago a game ended, and which games the review can open.
import type { GameRecord } from "../shared/stats/matchHistory";
import { missingText, roundHalfUp } from "../shared/ui/numberFormats";

/** "12m ago", "5h ago" or "3d ago", halves upward; less than half a minute ago (or a time in
 * the future) reads "just now", and a time that is no time reads "–". */
export function timeAgo(time: number, now = Date.now()): string {
  if (!Number.isFinite(time) || time <= 0) return missingText;
  const minutes = Math.max(0, roundHalfUp((now - time) / 60_000));
  if (minutes === 0) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = roundHalfUp(minutes / 60);
  if (hours < 48) return `${hours}h ago`;
  return `${roundHalfUp(hours / 24)}d ago`;
}

/** When a game ended: its start plus its length, so a game just over reads "just now", not its
 * length again. */
export function endedAt(game: GameRecord): number {
  const length =
    game.durationMin !== null && Number.isFinite(game.durationMin)
      ? Math.max(0, game.durationMin)
      : 0;
  return game.createdAt + length * 60_000;
}

/** A match the review can open: counted, with a match identifier. */
export const isReviewable = (game: GameRecord): boolean => game.counted && !!game.matchId;
