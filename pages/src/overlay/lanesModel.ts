// The lanes overlay's figures: which team stands on the left of the scoreboard, and every
// difference as the left side minus the right side.
import type { Lane, LaneBoard, LanePlayer } from "../advisor/laneBoard";

const blankPlayer: LanePlayer = { championId: "", name: "", cs: 0, gold: 0, level: 1 };

function sampleLane(position: string, goldDiff: number, csDiff: number): Lane {
  return { position, ally: blankPlayer, enemy: blankPlayer, goldDiff, csDiff };
}

/** Shown while the lanes preview is on and there is no board; its creep scores differ by whole
 * steps of 10, as the game's do. */
export const lanesPreviewBoard: LaneBoard = {
  myTeam: "ORDER",
  teamGold: { ally: 12435, enemy: 14725 },
  lanes: [
    sampleLane("TOP", -965, -20),
    sampleLane("JUNGLE", -750, 10),
    sampleLane("MIDDLE", -550, -10),
    sampleLane("BOTTOM", -25, -30),
    sampleLane("UTILITY", 0, 10),
  ],
};

export interface LaneSides {
  /** +1 when the player's team is on the left, else -1. */
  sign: 1 | -1;
  left: number;
  right: number;
}

/** The player's team is on the left when exactly one of: it is ORDER, the swap is on. */
export function laneSides(board: LaneBoard, swap: boolean): LaneSides {
  const mineLeft = (board.myTeam === "ORDER") !== swap;
  const { ally, enemy } = board.teamGold;
  return mineLeft ? { sign: 1, left: ally, right: enemy } : { sign: -1, left: enemy, right: ally };
}

/** The marker between two figures: the side that leads, or "=". */
export function leadArrow(left: number, right: number): string {
  if (left === right) return "=";
  return left > right ? "◀" : "▶";
}
