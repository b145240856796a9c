// The host's commands about the running game: its snapshot, read through the one door every
// live read goes through, and the overlay settings pushed to the native side.
import { appCommands, callApp } from "../host/commands";
import { type LiveGameData, readLiveGame } from "./liveGame";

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

/** The running game's whole snapshot; rejects (for example "No game running") without a game. */
export async function getLiveGameData(): Promise<LiveGameData> {
  return readLiveGame(await callApp<unknown>(appCommands.liveGameData));
}

/** Pushes the overlay settings to the native side. */
export async function setOverlayState(config: OverlayConfig): Promise<void> {
  await callApp(appCommands.setOverlayState, { config });
}
