// The settings the main window's root holds for the whole page: read once when it mounts, then
// changed by the Settings tab through the root's `HeldSettings`.

import { lanesPreviewSetting } from "../shared/alignment";
import { textSetting, type HeldSetting } from "../shared/storedSettings";

/** "tab", "always" or "off"; pushed to the native side exactly as stored. */
export const itemsModeSetting = textSetting("itemsMode", "tab");
export const lanesSetting = textSetting("lanes", "on");
export const scoutSetting = textSetting("scout", "on");
export const trayOnCloseSetting = textSetting("trayOnClose", "on");
export const openOnLeagueSetting = textSetting("openOnLeague", "on");
export const autoAcceptSetting = textSetting("autoAccept", "off");

/** The scoreboard alignment preview: off at every start, stored for the lanes page to follow. */
export const lanesPreviewHeld: HeldSetting<boolean> = {
  ...lanesPreviewSetting,
  start: false,
  announced: true,
};
