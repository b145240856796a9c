// The lane chips' alignment over the game's scoreboard, stored as JSON, and the lanes preview.

import { overDefaults, readJsonSetting, useJsonSetting, writeJsonSetting } from "./overlayLayout";
import { announce, loadStored, storeText } from "./sharedSettings";

/** Positions of the lane chips, lengths in percent of the lanes window's height. */
export interface LaneAlignment {
  totalsTop: number;
  rowsTop: number;
  rowGap: number;
  swap: boolean;
}

export const defaultLaneAlignment: Readonly<LaneAlignment> = {
  totalsTop: 21,
  rowsTop: 34,
  rowGap: 7.8,
  swap: false,
};

export function readLaneAlignment(): LaneAlignment {
  return overDefaults(defaultLaneAlignment, readJsonSetting("laneAlignment", {}));
}

export function saveLaneAlignment(alignment: LaneAlignment): void {
  writeJsonSetting("laneAlignment", alignment);
}

export function useLaneAlignment(): LaneAlignment {
  return useJsonSetting("laneAlignment", readLaneAlignment);
}

export function readLanesPreview(): boolean {
  return loadStored("lanesPreview") === "on";
}

/** Stored as the plain text "on" or "off", not as JSON. */
export function setLanesPreview(on: boolean): void {
  if (storeText("lanesPreview", on ? "on" : "off")) announce("lanesPreview");
}

export function useLanesPreview(): boolean {
  return useJsonSetting("lanesPreview", readLanesPreview);
}
