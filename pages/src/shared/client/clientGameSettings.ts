// The game's window mode in the League client's game settings, and the switch to borderless.
import { lcuRequest } from "./clientRequest";
import { isRecord } from "../basics/records";

export type WindowMode = "fullscreen" | "windowed" | "borderless";

export const windowModes: readonly WindowMode[] = ["fullscreen", "windowed", "borderless"];

const gameSettingsPath = "/lol-game-settings/v1/game-settings";

export async function getWindowMode(): Promise<WindowMode | null> {
  const settings = await lcuRequest<unknown>("GET", gameSettingsPath);
  if (!isRecord(settings)) throw new Error("the game settings reply holds no settings");
  const mode = isRecord(settings.General) ? settings.General.WindowMode : undefined;
  return typeof mode === "number" ? (windowModes[mode] ?? null) : null;
}

export async function setBorderless(): Promise<void> {
  const body = { General: { WindowMode: windowModes.indexOf("borderless") } };
  await lcuRequest("PATCH", gameSettingsPath, body);
  await lcuRequest("POST", "/lol-game-settings/v1/save").catch(() => undefined);
}
