// The pages' door to the League client, the running game and the overlay settings: the three
// command wrappers and every League client operation the pages perform.
import { invoke } from "./host";
import type { LiveGameData } from "./liveGame";

export type {
  ActivePlayer,
  LiveEvent,
  LiveGameData,
  LiveItem,
  LivePlayer,
  LiveScores,
} from "./liveGame";

export type ItemsMode = "tab" | "always" | "off";

/** The overlay settings the main window pushes to the native side; every key is required. */
export interface OverlayConfig {
  inGame: boolean;
  itemsMode: ItemsMode;
  lanes: boolean;
  scout: boolean;
  early: boolean;
  lanesPreview: boolean;
  minimap: boolean;
  minimapLeft: boolean;
  hud: boolean;
  overlayPreview: boolean;
}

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

export interface ChampSelectState {
  /** The player's champion, or the hovered one while none is picked. */
  championId: number;
  locked: boolean;
  /** `assignedPosition` as the client gives it (lower case), "" when absent. */
  position: string;
  mapId: number;
  spell1Id: number;
  spell2Id: number;
  enemies: number[];
  unavailable: number[];
  bench: number[];
}

export interface RuneOptionStats {
  games: number;
  winRate: number;
  label: string;
}

/** A rune page to import. */
export interface RuneOption {
  primaryStyleId: number;
  subStyleId: number;
  perkIds: number[];
  spellIds: number[];
  position: string;
  stats?: RuneOptionStats;
}

/** A lobby pick slot of the client's; only `perks`, `spell1` and `spell2` are written. */
export interface LobbySlot {
  championId?: number;
  positionPreference?: string;
  perks?: unknown;
  spell1?: number;
  spell2?: number;
  [key: string]: unknown;
}

export interface LobbyPicks {
  queueId: number;
  slots: LobbySlot[];
}

export type WindowMode = "fullscreen" | "windowed" | "borderless";

/** Sends one request to the League client's local API; rejects with the host's error text. */
export function lcuRequest<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  return invoke<T>("lcu_request", { method, path, body: body ?? null });
}

/** The running game's whole snapshot; rejects (for example "No game running") without a game. */
export function getLiveGameData(): Promise<LiveGameData> {
  return invoke<LiveGameData>("live_game_data");
}

/** Pushes the overlay settings to the native side. */
export async function setOverlayState(config: OverlayConfig): Promise<void> {
  await invoke("set_overlay_state", { config });
}
