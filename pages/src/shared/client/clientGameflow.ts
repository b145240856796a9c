// The League client's gameflow: the phase, the ready check, and the session that names the
// map, the queue and the mode (answered from a short cache).
import { lcuRequest } from "./clientRequest";
import type { ModeFacts } from "../game/gameMode";
import { isRecord } from "../basics/records";

/** The League client's phase name, exactly as the client gives it. */
export type GameflowPhase =
  | "None"
  | "Lobby"
  | "Matchmaking"
  | "ReadyCheck"
  | "ChampSelect"
  | "GameStart"
  | "InProgress"
  | "Reconnect"
  | "WaitingForStats"
  | "PreEndOfGame"
  | "EndOfGame"
  | (string & {});

const queueCacheMs = 20_000;

export function getGameflowPhase(): Promise<GameflowPhase> {
  return lcuRequest<GameflowPhase>("GET", "/lol-gameflow/v1/gameflow-phase");
}

export function acceptReadyCheck(): Promise<unknown> {
  return lcuRequest("POST", "/lol-matchmaking/v1/ready-check/accept");
}

export interface GameflowSession {
  map?: { id?: number; gameMode?: string };
  gameData?: { queue?: { id?: number; gameMode?: string; mapId?: number }; isCustomGame?: boolean };
}

export const readGameflowSession = () =>
  lcuRequest<GameflowSession | null>("GET", "/lol-gameflow/v1/session").catch(() => null);

/** What the session says of the game's mode; null without a session. */
export function sessionModeFacts(session: unknown): ModeFacts | null {
  if (!isRecord(session)) return null;
  const gameData = isRecord(session.gameData) ? session.gameData : {};
  const queue = isRecord(gameData.queue) ? gameData.queue : {};
  const map = isRecord(session.map) ? session.map : {};
  return {
    queueId: queue.id,
    gameMode:
      typeof queue.gameMode === "string" && queue.gameMode !== "" ? queue.gameMode : map.gameMode,
    mapId: map.id ?? queue.mapId,
    custom: gameData.isCustomGame,
  };
}

let modeCache: { at: number; facts: ModeFacts | null } | null = null;

/** The session's mode facts, answered from a 20 s cache; a failed read is cached as null. */
export async function getCurrentModeFacts(): Promise<ModeFacts | null> {
  // A read stamped later than now (the clock was set back) is as stale as an old one.
  const age = modeCache ? Date.now() - modeCache.at : -1;
  if (modeCache && age >= 0 && age < queueCacheMs) return modeCache.facts;
  const facts = sessionModeFacts(await readGameflowSession());
  modeCache = { at: Date.now(), facts };
  return facts;
}

/** Drops the cached session read: a phase change may start another game (the session of the
 * last game, or of none, must not stand for the next one), so the page following the phase calls
 * this on every change. */
export function forgetModeFacts(): void {
  modeCache = null;
}

/** The current queue id, answered from the same cache; null when it cannot be read. */
export async function getCurrentQueueId(): Promise<number | null> {
  const id = (await getCurrentModeFacts())?.queueId;
  return typeof id === "number" ? id : null;
}
