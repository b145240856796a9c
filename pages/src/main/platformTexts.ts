// The main window's texts that name the desktop, worded for the platform of the build.
import { platform, type Platform } from "../shared/host/deployment";

export type { Platform };

export interface PlatformTexts {
  /** The start-at-sign-in switch's title and label. */
  startAtLogin: string;
  /** Where the program waits, ending the Startup group's footer. */
  trayPlace: string;
  /** The ERROR line when changing the start-at-sign-in entry failed, before the error. */
  startAtLoginFailed: string;
  /** Whether Help explains the Windows installer's warnings and Windows-only tools. */
  windowsHelp: boolean;
}

const texts: Readonly<Record<Platform, PlatformTexts>> = {
  windows: {
    startAtLogin: "Start with Windows",
    trayPlace: "in the tray (bottom-right of the taskbar)",
    startAtLoginFailed: "Changing start with Windows failed: ",
    windowsHelp: true,
  },
  linux: {
    startAtLogin: "Start at login",
    trayPlace: "in the system tray",
    startAtLoginFailed: "Changing start at login failed: ",
    windowsHelp: false,
  },
};

export function platformTextsFor(target: Platform): PlatformTexts {
  return texts[target];
}

/** The texts of the platform this build is for. */
export const platformTexts: PlatformTexts = platformTextsFor(platform);
