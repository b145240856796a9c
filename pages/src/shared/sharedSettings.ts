// Text settings in web storage, shared by every window of the origin. Each write is announced
// to the hooks of this page at once; the web view's storage event carries it to other windows.

import { useEffect, useState } from "preact/hooks";

/** The stored text of a key; null when absent or when the storage cannot be read. */
export function loadStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores a text; false when the storage refused it. */
export function storeText(key: string, text: string): boolean {
  try {
    localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

/** Tells this page's hooks that a key changed; `newValue` only for text settings. */
export function announce(key: string, newValue?: string): void {
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: newValue ?? null }));
}

/** Follows the storage events of one key, in this window and from the others. */
export function useStorageKey(key: string, onChange: (event: StorageEvent) => void): void {
  useEffect(() => {
    const listener = (event: StorageEvent) => {
      if (event.key === key) onChange(event);
    };
    window.addEventListener("storage", listener);
    return () => window.removeEventListener("storage", listener);
  }, [key]);
}

export function readSetting(key: string, fallback: string): string {
  return loadStored(key) ?? fallback;
}

export function writeSetting(key: string, value: string): void {
  if (storeText(key, value)) announce(key, value);
}

export function useSetting(key: string, fallback: string): string {
  const [value, setValue] = useState(() => readSetting(key, fallback));
  useStorageKey(key, (event) => setValue(event.newValue ?? fallback));
  return value;
}

/** The enemy champion (id name) chosen for matchup advice; the empty text for none. */
export const setFocusEnemy = (id: string): void => writeSetting("focusEnemy", id);
export const useFocusEnemy = (): string => useSetting("focusEnemy", "");

/** The build panel's tab: "general", "vs" or "otp". */
export const setBuildTab = (tab: string): void => writeSetting("buildTab", tab);
export const useBuildTab = (): string => useSetting("buildTab", "general");

export const setSpikeAlerts = (on: boolean): void => writeSetting("spikeAlerts", on ? "on" : "off");
export const useSpikeAlerts = (): boolean => useSetting("spikeAlerts", "on") === "on";
