// The main window root's rules: the title bar's status text for a phase, and the overlay
// settings it sends to the native side.
import type { ItemsMode, OverlayConfig } from "../shared/game/gameCommands";

const statusTexts: Readonly<Record<string, string>> = {
  None: "Connected",
  Lobby: "In lobby",
  Matchmaking: "In queue",
  ReadyCheck: "Match found",
  ChampSelect: "Champion select",
  GameStart: "Loading",
  InProgress: "In game",
  WaitingForStats: "Game over",
  PreEndOfGame: "Game over",
  EndOfGame: "Game over",
};

/** The title bar's status while a game runs with the League client closed. */
export const closedClientStatus = "In game · League client closed";

/** The title bar's status text for a phase; null is no client. */
export function phaseStatusText(phase: string | null): string {
  if (phase === null) return "League client closed";
  return Object.hasOwn(statusTexts, phase) ? statusTexts[phase] : phase;
}

export interface OverlayInputs {
  inGame: boolean;
  early: boolean;
  itemsMode: string;
  lanes: string;
  scout: string;
  lanesPreview: boolean;
  minimap: boolean;
  mapLeft: boolean;
  hud: boolean;
  overlayPreview: boolean;
}

/** The overlay settings pushed to the native side; `itemsMode` goes out exactly as stored. */
export function buildOverlayConfig(inputs: OverlayInputs): OverlayConfig {
  const lanes = inputs.lanes === "on";
  return {
    inGame: inputs.inGame,
    itemsMode: inputs.itemsMode as ItemsMode,
    lanes,
    scout: inputs.scout === "on",
    early: inputs.early,
    lanesPreview: inputs.lanesPreview && lanes,
    minimap: inputs.minimap,
    minimapLeft: inputs.mapLeft,
    hud: inputs.hud,
    overlayPreview: inputs.overlayPreview,
  };
}
