// How tall the build panel may grow where it stands without covering the game's minimap, from
// the stored minimap layout. Lengths in CSS pixels of the screen.
import type { OverlayLayout } from "../shared/game/overlayLayout";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PanelPlace {
  left: number;
  top: number;
  width: number;
}

/** The space kept free between the panel's bottom and what it must not cover. */
export const panelClearance = 8;

/** The minimap's box on a screen of the given size. */
export function minimapBox(layout: OverlayLayout, width: number, height: number): Box {
  const size = (layout.mapSize / 100) * height;
  const side = (layout.mapSide / 100) * height;
  const bottom = height - (layout.mapBottom / 100) * height;
  const left = layout.mapLeft ? side : width - side - size;
  return { left, top: bottom - size, right: left + size, bottom };
}

/** Where the panel opens until it is dragged: 16 px in from the right, a fifth of the way down. */
export function defaultPanelPlace(width: number, height: number, panelWidth: number): PanelPlace {
  return { left: width - panelWidth - 16, top: Math.trunc(height / 5), width: panelWidth };
}

/**
 * The tallest the panel may be at its place: it stops above the minimap when the two share a
 * column of the screen and the panel starts above the minimap, else at the screen's bottom.
 */
export function panelMaxHeight(
  layout: OverlayLayout,
  width: number,
  height: number,
  place: PanelPlace,
): number {
  const map = minimapBox(layout, width, height);
  const sharesColumn = place.left < map.right && map.left < place.left + place.width;
  const floor = sharesColumn && place.top < map.top ? map.top : height;
  return Math.max(0, floor - place.top - panelClearance);
}
