// The settings the main window's root holds for the whole page: read once when it mounts, then
// changed by the Settings tab through the root's `HeldSettings`.

import { lanesPreviewSetting } from "../shared/game/alignment";
import { textSetting, type HeldSetting } from "../shared/settings/storedSettings";

export const rootSettings = {
  /** "tab", "always" or "off"; pushed to the native side exactly as stored. */
  itemsMode: textSetting("itemsMode", "tab"),
  lanes: textSetting("lanes", "on"),
  scout: textSetting("scout", "on"),
  trayOnClose: textSetting("trayOnClose", "on"),
  openOnLeague: textSetting("openOnLeague", "on"),
  autoAccept: textSetting("autoAccept", "off"),
  /** The scoreboard alignment preview: off at every start, stored for the lanes page to follow. */
  lanesPreview: { ...lanesPreviewSetting, start: false, announced: true } as HeldSetting<boolean>,
} as const;
