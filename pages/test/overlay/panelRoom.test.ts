import { describe, expect, it } from "vitest";
import { defaultOverlayLayout } from "../../src/shared/game/overlayLayout";
import { defaultPanelPlace, panelMaxHeight, type PanelPlace } from "../../src/overlay/panelRoom";

describe("panelMaxHeight on a 1920 by 1080 screen", () => {
  const place = (left: number, top: number): PanelPlace => ({ left, top, width: 340 });
  // The default minimap's top: 1080 less 0.3% and 24.5% of the height.
  const minimapTop = 1080 - 3.24 - 264.6;
  const opening = defaultPanelPlace(1920, 1080, 340);
  it.each<[string, PanelPlace, Partial<typeof defaultOverlayLayout>, number]>([
    ["at its opening place, above the minimap", opening, {}, minimapTop - 216 - 8],
    ["with the minimap on the left", opening, { mapLeft: true }, 1080 - 216 - 8],
    ["dragged to the left edge", place(16, 100), {}, 1080 - 100 - 8],
    ["dragged to the top of the minimap's column", place(1700, 0), {}, minimapTop - 8],
    ["with a larger minimap", opening, { mapSize: 50 }, 1080 - 3.24 - 540 - 216 - 8],
    ["below the minimap's top, where it cannot keep clear", place(1564, 900), {}, 1080 - 900 - 8],
  ])("%s", (_name, at, layout, expected) => {
    const height = panelMaxHeight({ ...defaultOverlayLayout, ...layout }, 1920, 1080, at);
    expect(height).toBeCloseTo(expected, 6);
  });

  it("opens the panel where the native placement puts it", () => {
    expect(defaultPanelPlace(1920, 1080, 340)).toEqual({ left: 1564, top: 216, width: 340 });
  });
});

// The room at the panel's opening place on the common screens, worked out by hand: the panel
// starts a fifth of the way down (whole pixels) and stops 8 px above the default minimap, whose
// top is the height less 0.3% and 24.5% of it.
describe("panelMaxHeight at the opening place on common screens", () => {
  it.each<[number, number, number, number]>([
    // width, height, panel top, room
    [1280, 720, 144, 720 - 2.16 - 176.4 - 144 - 8],
    [1366, 768, 153, 768 - 2.304 - 188.16 - 153 - 8],
    [1600, 900, 180, 900 - 2.7 - 220.5 - 180 - 8],
    [1920, 1080, 216, 1080 - 3.24 - 264.6 - 216 - 8],
    [2560, 1440, 288, 1440 - 4.32 - 352.8 - 288 - 8],
  ])("%i by %i", (width, height, top, room) => {
    const opening = defaultPanelPlace(width, height, 340);
    expect(opening).toEqual({ left: width - 356, top, width: 340 });
    expect(panelMaxHeight(defaultOverlayLayout, width, height, opening)).toBeCloseTo(room, 6);
  });
});
