// Overlay settings stored as JSON: the five feature toggles, the minimap and HUD layout, and
// the overlay preview flag.

import { useState } from "preact/hooks";
import { announce, loadStored, storeText, useStorageKey } from "./sharedSettings";

export type OverlayFeature =
  "jungleTimers" | "junglePath" | "inhibTimers" | "liveStats" | "skillPrompt";

export const defaultOverlayToggles: Readonly<Record<OverlayFeature, boolean>> = {
  jungleTimers: true,
  junglePath: true,
  inhibTimers: true,
  liveStats: true,
  skillPrompt: true,
};

/** Where the minimap overlay and the HUD strip sit, lengths in percent of the screen height. */
export interface OverlayLayout {
  mapSize: number;
  mapSide: number;
  mapBottom: number;
  mapLeft: boolean;
  hudBottom: number;
}

export const defaultOverlayLayout: Readonly<OverlayLayout> = {
  mapSize: 24.5,
  mapSide: 0.3,
  mapBottom: 0.3,
  mapLeft: false,
  hudBottom: 15,
};

/** The parsed stored value; the fallback when absent, unreadable or not JSON. */
export function readJsonSetting<T>(key: string, fallback: T): unknown {
  const text = loadStored(key);
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

export function writeJsonSetting(key: string, value: unknown): void {
  if (storeText(key, JSON.stringify(value))) announce(key);
}

/** A stored value that follows its key: read at mount and again on every announcement. */
export function useJsonSetting<T>(key: string, read: () => T): T {
  const [value, setValue] = useState(read);
  useStorageKey(key, () => setValue(() => read()));
  return value;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Whether a stored value may stand in for a default: the same type, and a finite number. */
function sameKind(value: unknown, fallback: unknown): boolean {
  if (typeof value !== typeof fallback) return false;
  if (typeof value === "number") return Number.isFinite(value);
  return typeof value === "boolean" || typeof value === "string";
}

/**
 * The defaults with each own field of the stored object laid over them, field by field. A field
 * that has a default is taken only when its type matches the default's (a finite number for a
 * number), so the record always keeps the defaults' shape; fields the defaults lack stay as
 * stored. Spread copies own fields as plain data, so a stored "__proto__" never reaches a
 * prototype.
 */
export function overDefaults<T extends object>(defaults: Readonly<T>, stored: unknown): T {
  if (!isRecord(stored)) return { ...defaults };
  const record: Record<string, unknown> = { ...defaults, ...stored };
  for (const [key, fallback] of Object.entries(defaults)) {
    if (!sameKind(record[key], fallback)) record[key] = fallback;
  }
  return record as T;
}

const toggleKey = (feature: OverlayFeature) => `overlay.${feature}`;

export function readOverlayToggle(feature: OverlayFeature): boolean {
  return Boolean(readJsonSetting(toggleKey(feature), defaultOverlayToggles[feature]));
}

export function setOverlayToggle(feature: OverlayFeature, on: boolean): void {
  writeJsonSetting(toggleKey(feature), on);
}

export function useOverlayToggle(feature: OverlayFeature): boolean {
  return useJsonSetting(toggleKey(feature), () => readOverlayToggle(feature));
}

export function readOverlayLayout(): OverlayLayout {
  return overDefaults(defaultOverlayLayout, readJsonSetting("overlayLayout", null));
}

export function setOverlayLayout(layout: OverlayLayout): void {
  writeJsonSetting("overlayLayout", layout);
}

export function useOverlayLayout(): OverlayLayout {
  return useJsonSetting("overlayLayout", readOverlayLayout);
}

export function readOverlayPreview(): boolean {
  return Boolean(readJsonSetting("overlayPreview", false));
}

export function setOverlayPreview(on: boolean): void {
  writeJsonSetting("overlayPreview", on);
}

export function useOverlayPreview(): boolean {
  return useJsonSetting("overlayPreview", readOverlayPreview);
}
