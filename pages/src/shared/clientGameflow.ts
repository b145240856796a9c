// The League client's gameflow: the phase, the ready check, and the session that names the
// map and the queue (the queue answered from a short cache).
import { lcuRequest } from "./clientRequest";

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
  map?: { id?: number };
  gameData?: { queue?: { id?: number } };
}

export const readGameflowSession = () =>
  lcuRequest<GameflowSession | null>("GET", "/lol-gameflow/v1/session").catch(() => null);

let queueCache: { at: number; id: number | null } | null = null;

/** The current queue id, answered from a 20 s cache; a failed read is cached as null. */
export async function getCurrentQueueId(): Promise<number | null> {
  if (queueCache && Date.now() - queueCache.at < queueCacheMs) return queueCache.id;
  const session = await readGameflowSession();
  const id = session?.gameData?.queue?.id;
  queueCache = { at: Date.now(), id: typeof id === "number" ? id : null };
  return queueCache.id;
}
