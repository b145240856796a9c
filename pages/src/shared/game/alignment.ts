// The lane chips' alignment over the game's scoreboard, stored as JSON, and the lanes preview.

import {
  jsonRecordSetting,
  onOffSetting,
  readStored,
  useStored,
  writeStored,
  type FieldRanges,
} from "../settings/storedSettings";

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

/** The ranges the settings' sliders offer for the lane chips' lengths. */
export const laneAlignmentRanges = {
  totalsTop: [5, 50],
  rowsTop: [15, 70],
  rowGap: [3, 15],
} as const satisfies FieldRanges<LaneAlignment>;

export const laneAlignmentSetting = jsonRecordSetting(
  "laneAlignment",
  defaultLaneAlignment,
  laneAlignmentRanges,
);
/** Stored as the plain text "on" or "off", not as JSON. */
export const lanesPreviewSetting = onOffSetting("lanesPreview", false);

export function readLaneAlignment(): LaneAlignment {
  return readStored(laneAlignmentSetting);
}

export function saveLaneAlignment(alignment: LaneAlignment): void {
  writeStored(laneAlignmentSetting, alignment);
}

export function useLaneAlignment(): LaneAlignment {
  return useStored(laneAlignmentSetting);
}

export function readLanesPreview(): boolean {
  return readStored(lanesPreviewSetting);
}

export function setLanesPreview(on: boolean): void {
  writeStored(lanesPreviewSetting, on);
}

export function useLanesPreview(): boolean {
  return useStored(lanesPreviewSetting);
}
