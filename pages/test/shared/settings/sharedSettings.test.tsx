import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "preact/test-utils";
import { renderHook } from "../../renderHook";
import {
  readSetting,
  setFocusEnemy,
  useBuildTab,
  useFocusEnemy,
  useSetting,
  useSpikeAlerts,
  writeSetting,
} from "../../../src/shared/settings/sharedSettings";
import {
  defaultOverlayLayout,
  readOverlayLayout,
  readOverlayPreview,
  readOverlayToggle,
  setOverlayLayout,
  setOverlayToggle,
  useOverlayLayout,
  useOverlayToggle,
} from "../../../src/shared/game/overlayLayout";
import {
  defaultLaneAlignment,
  readLaneAlignment,
  readLanesPreview,
  saveLaneAlignment,
  setLanesPreview,
  useLaneAlignment,
  useLanesPreview,
} from "../../../src/shared/game/alignment";

/** What the web view does in every other window when one window changes a stored value. */
function writeFromAnotherWindow(key: string, value: string | null) {
  const oldValue = localStorage.getItem(key);
  if (value === null) localStorage.removeItem(key);
  else localStorage.setItem(key, value);
  act(() => {
    window.dispatchEvent(new StorageEvent("storage", { key, oldValue, newValue: value }));
  });
}

beforeEach(() => localStorage.clear());

describe("stored values and their defaults", () => {
  const tab = () => readSetting("buildTab", "general");
  const liveStats = () => readOverlayToggle("liveStats");
  const layout = readOverlayLayout;
  const lanes = readLaneAlignment;
  const mapSize30 = { ...defaultOverlayLayout, mapSize: 30 };
  const withExtra = { ...defaultOverlayLayout, extra: 1 };
  // [what is stored, key, stored text (null: absent), read, expected]
  const cases: [string, string, string | null, () => unknown, unknown][] = [
    ["an absent text setting", "buildTab", null, tab, "general"],
    ["any stored text", "buildTab", "nonsense", tab, "nonsense"],
    ["an absent toggle", "overlay.liveStats", null, liveStats, true],
    ["a toggle stored false", "overlay.liveStats", "false", liveStats, false],
    ["a toggle stored as 1", "overlay.liveStats", "1", liveStats, true],
    ["a toggle stored as the bare word off", "overlay.liveStats", "off", liveStats, true],
    ["an absent preview", "overlayPreview", null, readOverlayPreview, false],
    ["a preview that is not JSON", "overlayPreview", "yes please", readOverlayPreview, false],
    ["a preview stored true", "overlayPreview", "true", readOverlayPreview, true],
    ["lanes preview stored as true", "lanesPreview", "true", readLanesPreview, false],
    ["lanes preview stored as on", "lanesPreview", "on", readLanesPreview, true],
    ["an absent layout", "overlayLayout", null, layout, defaultOverlayLayout],
    ["a layout with one field", "overlayLayout", '{"mapSize":30}', layout, mapSize30],
    ["a layout that is not JSON", "overlayLayout", "{mapSize:30", layout, defaultOverlayLayout],
    ["a layout that is a number", "overlayLayout", "42", layout, defaultOverlayLayout],
    ["a layout that is null", "overlayLayout", "null", layout, defaultOverlayLayout],
    ["a layout that is a list", "overlayLayout", "[1,2]", layout, defaultOverlayLayout],
    ["a layout with an unknown field", "overlayLayout", '{"extra":1}', layout, withExtra],
    [
      "a layout whose fields have the wrong types",
      "overlayLayout",
      '{"mapSize":"big","mapSide":null,"mapBottom":1e999,"mapLeft":"yes","hudBottom":20}',
      layout,
      { ...defaultOverlayLayout, hudBottom: 20 },
    ],
    ["an absent alignment", "laneAlignment", null, lanes, defaultLaneAlignment],
    [
      "an alignment whose fields have the wrong types",
      "laneAlignment",
      '{"totalsTop":"21","rowsTop":40,"rowGap":null,"swap":1}',
      lanes,
      { ...defaultLaneAlignment, rowsTop: 40 },
    ],
    ["an alignment that is not JSON", "laneAlignment", "swap", lanes, defaultLaneAlignment],
    ["an alignment that is a text", "laneAlignment", '"abc"', lanes, defaultLaneAlignment],
    [
      "an alignment with two fields",
      "laneAlignment",
      '{"swap":true,"rowGap":8}',
      lanes,
      { ...defaultLaneAlignment, swap: true, rowGap: 8 },
    ],
  ];
  it.each(cases)("%s", (_name, key, stored, read, expected) => {
    if (stored !== null) localStorage.setItem(key, stored);
    expect(read()).toEqual(expected);
  });

  it("read spike alerts as on only for the text on, and on when absent", () => {
    const read = () => renderHook(() => useSpikeAlerts(), {}).current;
    expect(read()).toBe(true);
    localStorage.setItem("spikeAlerts", "yes");
    expect(read()).toBe(false);
    localStorage.setItem("spikeAlerts", "on");
    expect(read()).toBe(true);
  });

  it("never let a stored __proto__ field reach a prototype", () => {
    localStorage.setItem(
      "overlayLayout",
      '{"__proto__":{"mapSize":99,"polluted":true},"hudBottom":20}',
    );
    localStorage.setItem("laneAlignment", '{"__proto__":{"swap":true}}');
    const layout = readOverlayLayout();
    const alignment = readLaneAlignment();
    expect(Object.getPrototypeOf(layout)).toBe(Object.prototype);
    expect(layout.mapSize).toBe(24.5);
    expect(layout.hudBottom).toBe(20);
    expect(alignment.swap).toBe(false);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(defaultOverlayLayout.mapSize).toBe(24.5);
  });
});

describe("following a setting across hooks and windows", () => {
  it("takes a text written in another window, and the default when it is removed", () => {
    setFocusEnemy("Ahri");
    const hook = renderHook(() => useFocusEnemy(), {});
    expect(hook.current).toBe("Ahri");
    writeFromAnotherWindow("focusEnemy", "Zed");
    expect(hook.current).toBe("Zed");
    writeFromAnotherWindow("focusEnemy", null);
    expect(hook.current).toBe("");
    hook.unmount();
  });

  it("re-reads a JSON setting written in another window", () => {
    const hud = renderHook(() => useOverlayToggle("skillPrompt"), {});
    const layout = renderHook(() => useOverlayLayout(), {});
    const lanes = renderHook(() => useLanesPreview(), {});
    writeFromAnotherWindow("overlay.skillPrompt", "false");
    writeFromAnotherWindow("overlayLayout", '{"mapLeft":true}');
    writeFromAnotherWindow("lanesPreview", "on");
    expect(hud.current).toBe(false);
    expect(layout.current).toEqual({ ...defaultOverlayLayout, mapLeft: true });
    expect(lanes.current).toBe(true);
  });

  it("announces each write to every hook of the writing page", () => {
    const first = renderHook(() => useBuildTab(), {});
    const second = renderHook(() => useBuildTab(), {});
    const toggle = renderHook(() => useOverlayToggle("jungleTimers"), {});
    const alignment = renderHook(() => useLaneAlignment(), {});
    const preview = renderHook(() => useLanesPreview(), {});
    const changed = { ...defaultLaneAlignment, rowsTop: 40 };
    act(() => {
      writeSetting("buildTab", "vs");
      setOverlayToggle("jungleTimers", false);
      saveLaneAlignment(changed);
      setLanesPreview(true);
    });
    expect([first.current, second.current]).toEqual(["vs", "vs"]);
    expect(toggle.current).toBe(false);
    expect(alignment.current).toEqual(changed);
    expect(preview.current).toBe(true);
    expect(localStorage.getItem("overlay.jungleTimers")).toBe("false");
    expect(localStorage.getItem("laneAlignment")).toBe(JSON.stringify(changed));
    expect(localStorage.getItem("lanesPreview")).toBe("on");
  });

  it("ignores events for other keys and for a cleared storage", () => {
    const hook = renderHook(() => useSetting("buildTab", "general"), {});
    writeFromAnotherWindow("buildTab", "otp");
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "buildTabs", newValue: "vs" }));
      window.dispatchEvent(new StorageEvent("storage", { key: null }));
    });
    expect(hook.current).toBe("otp");
  });
});

describe("with web storage disabled", () => {
  const original = Object.getOwnPropertyDescriptor(globalThis, "localStorage")!;
  afterEach(() => Object.defineProperty(globalThis, "localStorage", original));

  it("gives every default and drops every write without an announcement", () => {
    localStorage.setItem("buildTab", "vs");
    const denied = () => {
      throw new DOMException("The operation is insecure.", "SecurityError");
    };
    // As in a web view whose storage is turned off: reaching localStorage itself throws.
    Object.defineProperty(globalThis, "localStorage", { configurable: true, get: denied });
    const tab = renderHook(() => useBuildTab(), {});
    const layout = renderHook(() => useOverlayLayout(), {});
    expect(tab.current).toBe("general");
    expect(layout.current).toEqual(defaultOverlayLayout);
    expect(readLaneAlignment()).toEqual(defaultLaneAlignment);
    expect(readOverlayToggle("inhibTimers")).toBe(true);
    const seen: string[] = [];
    window.addEventListener("storage", (e) => seen.push(String(e.key)));
    act(() => {
      writeSetting("buildTab", "otp");
      setOverlayLayout({ ...defaultOverlayLayout, mapSize: 10 });
      setLanesPreview(true);
    });
    expect(seen).toEqual([]);
    expect(tab.current).toBe("general");
  });
});
