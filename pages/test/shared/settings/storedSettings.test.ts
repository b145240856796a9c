import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  defaultLaneAlignment,
  laneAlignmentSetting,
  lanesPreviewSetting,
  saveLaneAlignment,
  setLanesPreview,
} from "../../../src/shared/game/alignment";
import {
  defaultOverlayLayout,
  overlayLayoutSetting,
  overlayPreviewSetting,
  overlayToggleSettings,
  setOverlayLayout,
  setOverlayPreview,
  setOverlayToggle,
} from "../../../src/shared/game/overlayLayout";
import {
  buildTabSetting,
  focusEnemySetting,
  setBuildTab,
  setFocusEnemy,
  setSpikeAlerts,
  spikeAlertsSetting,
} from "../../../src/shared/settings/sharedSettings";
import {
  HeldSettings,
  readStored,
  storeSetting,
  type StoredSetting,
} from "../../../src/shared/settings/storedSettings";
import { rootSettings } from "../../../src/main/rootSettings";

beforeEach(() => localStorage.clear());

describe("the stored text of every setting", () => {
  const layout = { ...defaultOverlayLayout, mapSize: 30.3, mapLeft: true };
  const alignment = { ...defaultLaneAlignment, rowsTop: 40, swap: true };
  // [key, write, the text it must leave in storage, the setting that reads it back, value read]
  const cases: [string, () => void, string, StoredSetting<unknown>, unknown][] = [
    ["focusEnemy", () => setFocusEnemy("Ahri"), "Ahri", focusEnemySetting, "Ahri"],
    ["focusEnemy", () => setFocusEnemy(""), "", focusEnemySetting, ""],
    ["buildTab", () => setBuildTab("otp"), "otp", buildTabSetting, "otp"],
    ["spikeAlerts", () => setSpikeAlerts(false), "off", spikeAlertsSetting, false],
    ["spikeAlerts", () => setSpikeAlerts(true), "on", spikeAlertsSetting, true],
    [
      "overlay.skillPrompt",
      () => setOverlayToggle("skillPrompt", false),
      "false",
      overlayToggleSettings.skillPrompt,
      false,
    ],
    [
      "overlay.jungleTimers",
      () => setOverlayToggle("jungleTimers", true),
      "true",
      overlayToggleSettings.jungleTimers,
      true,
    ],
    [
      "overlayLayout",
      () => setOverlayLayout(layout),
      '{"mapSize":30.3,"mapSide":0.3,"mapBottom":0.3,"mapLeft":true,"hudBottom":15}',
      overlayLayoutSetting,
      layout,
    ],
    ["overlayPreview", () => setOverlayPreview(true), "true", overlayPreviewSetting, true],
    [
      "laneAlignment",
      () => saveLaneAlignment(alignment),
      '{"totalsTop":21,"rowsTop":40,"rowGap":7.8,"swap":true}',
      laneAlignmentSetting,
      alignment,
    ],
    ["lanesPreview", () => setLanesPreview(true), "on", lanesPreviewSetting, true],
    ["lanesPreview", () => setLanesPreview(false), "off", lanesPreviewSetting, false],
    [
      "itemsMode",
      () => storeSetting(rootSettings.itemsMode, "always"),
      "always",
      rootSettings.itemsMode,
      "always",
    ],
    ["lanes", () => storeSetting(rootSettings.lanes, "off"), "off", rootSettings.lanes, "off"],
    ["scout", () => storeSetting(rootSettings.scout, "off"), "off", rootSettings.scout, "off"],
    [
      "trayOnClose",
      () => storeSetting(rootSettings.trayOnClose, "off"),
      "off",
      rootSettings.trayOnClose,
      "off",
    ],
    [
      "openOnLeague",
      () => storeSetting(rootSettings.openOnLeague, "on"),
      "on",
      rootSettings.openOnLeague,
      "on",
    ],
    [
      "autoAccept",
      () => storeSetting(rootSettings.autoAccept, "on"),
      "on",
      rootSettings.autoAccept,
      "on",
    ],
  ];
  it.each(cases)("%s: %s", (key, write, text, setting, value) => {
    write();
    expect(localStorage.getItem(key)).toBe(text);
    expect(setting.key).toBe(key);
    expect(readStored(setting)).toEqual(value);
  });

  it("gives each root setting its default while nothing is stored", () => {
    const defaults = [
      rootSettings.itemsMode,
      rootSettings.lanes,
      rootSettings.scout,
      rootSettings.trayOnClose,
      rootSettings.openOnLeague,
      rootSettings.autoAccept,
    ].map(readStored);
    expect(defaults).toEqual(["tab", "on", "on", "on", "on", "off"]);
  });
});

describe("a JSON record takes a stored field only when its type matches the default's", () => {
  // [stored fields, what the record reads]
  const cases: [Record<string, unknown>, Partial<typeof defaultLaneAlignment>][] = [
    [{ rowsTop: 40 }, { rowsTop: 40 }],
    [{ rowsTop: "40" }, {}],
    [{ rowsTop: true }, {}],
    [{ rowsTop: null }, {}],
    [{ rowsTop: [40] }, {}],
    [{ rowsTop: { value: 40 } }, {}],
    [{ swap: true }, { swap: true }],
    [{ swap: 1 }, {}],
    [{ swap: "true" }, {}],
    [{ totalsTop: 6, swap: false }, { totalsTop: 6 }],
    // A length beyond its slider's range reads as the end the slider stands at.
    [{ totalsTop: 0, swap: false }, { totalsTop: 5 }],
    [
      { rowGap: 1e300, rowsTop: -1e21 },
      { rowGap: 15, rowsTop: 15 },
    ],
  ];
  it.each(cases)("%j", (stored, taken) => {
    localStorage.setItem("laneAlignment", JSON.stringify(stored));
    expect(readStored(laneAlignmentSetting)).toEqual({ ...defaultLaneAlignment, ...taken });
  });

  it("never takes a number that is not finite", () => {
    localStorage.setItem("laneAlignment", '{"rowGap":1e999,"rowsTop":-1e999}');
    expect(readStored(laneAlignmentSetting)).toEqual(defaultLaneAlignment);
  });
});

describe("HeldSettings", () => {
  const original = Object.getOwnPropertyDescriptor(globalThis, "localStorage")!;
  afterEach(() => Object.defineProperty(globalThis, "localStorage", original));

  it("reads each setting once, and later storage changes leave the page's copy alone", () => {
    localStorage.setItem("autoAccept", "on");
    const held = new HeldSettings();
    expect(held.value(rootSettings.autoAccept)).toBe("on");
    localStorage.setItem("autoAccept", "off");
    expect(held.value(rootSettings.autoAccept)).toBe("on");
    expect(new HeldSettings().value(rootSettings.autoAccept)).toBe("off");
  });

  it("starts the lanes preview off whatever storage holds", () => {
    localStorage.setItem("lanesPreview", "on");
    expect(new HeldSettings().value(rootSettings.lanesPreview)).toBe(false);
  });

  it("tells its subscribers of a change, stores it and announces only what should be", () => {
    const held = new HeldSettings();
    const seen: string[] = [];
    const unsubscribe = held.subscribe(() => seen.push("changed"));
    const announced: (string | null)[] = [];
    const listener = (event: StorageEvent) => announced.push(event.key);
    window.addEventListener("storage", listener);
    held.set(rootSettings.trayOnClose, "off");
    held.set(rootSettings.lanesPreview, true);
    unsubscribe();
    held.set(rootSettings.scout, "off");
    window.removeEventListener("storage", listener);
    expect(seen).toEqual(["changed", "changed"]);
    expect(announced).toEqual(["lanesPreview"]);
    expect([
      localStorage.getItem("trayOnClose"),
      localStorage.getItem("lanesPreview"),
      localStorage.getItem("scout"),
    ]).toEqual(["off", "on", "off"]);
  });

  it("keeps a change for the page when storage refuses it", () => {
    const held = new HeldSettings();
    expect(held.value(rootSettings.itemsMode)).toBe("tab");
    Object.defineProperty(globalThis, "localStorage", {
      configurable: true,
      get: () => {
        throw new DOMException("The operation is insecure.", "SecurityError");
      },
    });
    held.set(rootSettings.itemsMode, "off");
    expect(held.value(rootSettings.itemsMode)).toBe("off");
  });
});
