// Overlay settings stored as JSON: the five feature toggles, the minimap and HUD layout, and
// the overlay preview flag.

import {
  jsonFlagSetting,
  jsonRecordSetting,
  readStored,
  useStored,
  writeStored,
  type FieldRanges,
  type StoredSetting,
} from "../settings/storedSettings";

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

/** A toggle is stored under "overlay." and the feature's name. */
export const overlayToggleSettings: Readonly<Record<OverlayFeature, StoredSetting<boolean>>> = {
  jungleTimers: jsonFlagSetting("overlay.jungleTimers", defaultOverlayToggles.jungleTimers),
  junglePath: jsonFlagSetting("overlay.junglePath", defaultOverlayToggles.junglePath),
  inhibTimers: jsonFlagSetting("overlay.inhibTimers", defaultOverlayToggles.inhibTimers),
  liveStats: jsonFlagSetting("overlay.liveStats", defaultOverlayToggles.liveStats),
  skillPrompt: jsonFlagSetting("overlay.skillPrompt", defaultOverlayToggles.skillPrompt),
};
/** The ranges the settings' sliders offer for the minimap's and the HUD strip's lengths. */
export const overlayLayoutRanges = {
  mapSize: [12, 50],
  mapSide: [0, 10],
  mapBottom: [0, 10],
  hudBottom: [5, 40],
} as const satisfies FieldRanges<OverlayLayout>;

export const overlayLayoutSetting = jsonRecordSetting(
  "overlayLayout",
  defaultOverlayLayout,
  overlayLayoutRanges,
);
export const overlayPreviewSetting = jsonFlagSetting("overlayPreview", false);

export function readOverlayToggle(feature: OverlayFeature): boolean {
  return readStored(overlayToggleSettings[feature]);
}

export function setOverlayToggle(feature: OverlayFeature, on: boolean): void {
  writeStored(overlayToggleSettings[feature], on);
}

export function useOverlayToggle(feature: OverlayFeature): boolean {
  return useStored(overlayToggleSettings[feature]);
}

export function readOverlayLayout(): OverlayLayout {
  return readStored(overlayLayoutSetting);
}

export function setOverlayLayout(layout: OverlayLayout): void {
  writeStored(overlayLayoutSetting, layout);
}

export function useOverlayLayout(): OverlayLayout {
  return useStored(overlayLayoutSetting);
}

export function readOverlayPreview(): boolean {
  return readStored(overlayPreviewSetting);
}

export function setOverlayPreview(on: boolean): void {
  writeStored(overlayPreviewSetting, on);
}

export function useOverlayPreview(): boolean {
  return useStored(overlayPreviewSetting);
}
