// Small GameRecord fixtures for the history maths.
import type { GameRecord } from "../../src/shared/stats/matchHistory";

let nextId = 1;

/** A counted 30-minute ranked solo game; override what the case is about. */
export function gameRecord(o: Partial<GameRecord> = {}): GameRecord {
  const gameId = o.gameId ?? nextId++;
  return {
    gameId,
    matchId: `EUW1_${gameId}`,
    queueId: 420,
    createdAt: 1_700_000_000_000 - gameId * 3_600_000,
    durationMin: 30,
    championId: 1,
    position: "MIDDLE",
    win: false,
    kills: 5,
    deaths: 5,
    assists: 5,
    cs: 210,
    visionScore: 24,
    gold: 11000,
    damage: 18000,
    items: [],
    remake: false,
    counted: true,
    ...o,
  };
}

/** A remake: short and never counted. */
export const remakeGame = (o: Partial<GameRecord> = {}): GameRecord =>
  gameRecord({ durationMin: 3.5, remake: true, counted: false, ...o });

/** A custom game: its queue is not named, so it never counts. */
export const customGame = (o: Partial<GameRecord> = {}): GameRecord =>
  gameRecord({ queueId: 0, counted: false, ...o });

/** n copies of the same game, each with its own id. */
export const times = (n: number, o: Partial<GameRecord> = {}): GameRecord[] =>
  Array.from({ length: n }, () => gameRecord(o));
