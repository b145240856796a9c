// Text settings in web storage: the focused enemy, the build panel's tab and the enemy alerts.

import { onOffSetting, readStored, textSetting, useStored, writeStored } from "./storedSettings";

export const focusEnemySetting = textSetting("focusEnemy", "");
export const buildTabSetting = textSetting("buildTab", "general");
export const spikeAlertsSetting = onOffSetting("spikeAlerts", true);

export function readSetting(key: string, fallback: string): string {
  return readStored(textSetting(key, fallback));
}

export function writeSetting(key: string, value: string): void {
  writeStored(textSetting(key, value), value);
}

export function useSetting(key: string, fallback: string): string {
  return useStored(textSetting(key, fallback));
}

/** The enemy champion (id name) chosen for matchup advice; the empty text for none. */
export const setFocusEnemy = (id: string): void => writeStored(focusEnemySetting, id);
export const useFocusEnemy = (): string => useStored(focusEnemySetting);

/** The build panel's tab: "general", "vs" or "otp". */
export const setBuildTab = (tab: string): void => writeStored(buildTabSetting, tab);
export const useBuildTab = (): string => useStored(buildTabSetting);

export const setSpikeAlerts = (on: boolean): void => writeStored(spikeAlertsSetting, on);
export const useSpikeAlerts = (): boolean => useStored(spikeAlertsSetting);
