import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "../fakeHost";
import { advance, mountPage, resetOverlayPage, storeSetting } from "../support/overlayPage";
import { App } from "../../src/main/root";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/advisor/advisorHooks", () => ({
  useBuildAdvice: vi.fn(() => null),
  useLiveGame: vi.fn(() => ({ state: null, mode: null })),
}));
vi.mock("../../src/shared/host/deployment", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/host/deployment")>()),
  platform: "linux",
}));

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  resetOverlayPage();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("{}")),
  );
  fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "None");
  fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 2 } });
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** Opens the Settings tab of a fresh main window. */
async function openSettings() {
  const root = mountPage(<App />);
  await advance();
  act(() => (root.querySelector('.side-item[title="Settings"]') as HTMLElement).click());
  await advance();
  const control = (label: string) => root.querySelector(`[aria-label="${label}"]`) as HTMLElement;
  return {
    root,
    control,
    toggle: async (label: string) => {
      act(() => control(label).click());
      await advance();
    },
    isOn: (label: string) => control(label).getAttribute("aria-checked") === "true",
    group: (header: string) =>
      [...root.querySelectorAll(".group")].find(
        (g) => g.querySelector(".group-header")?.textContent === header,
      ) ?? null,
    detail: (title: string) =>
      [...root.querySelectorAll(".row")]
        .find((r) => r.querySelector(".row-title")?.textContent === title)
        ?.querySelector(".row-detail")?.textContent,
  };
}

const lastPush = () => fake.calls("set_overlay_state").at(-1)!.config as Record<string, unknown>;

describe("SettingsTab", () => {
  it("changes the root's settings, which store them and push them", async () => {
    const page = await openSettings();
    await page.toggle("Keep running in the tray");
    expect(localStorage.getItem("trayOnClose")).toBe("off");
    expect(fake.calls("set_shell_prefs").at(-1)!.prefs).toEqual({
      trayOnClose: false,
      openOnLeague: true,
    });
    await page.toggle("Loading screen scouting");
    expect(lastPush()).toMatchObject({ scout: false });
    act(() => (page.root.querySelectorAll(".segmented [role=radio]")[1] as HTMLElement).click());
    await advance();
    expect(localStorage.getItem("itemsMode")).toBe("always");
    expect(lastPush()).toMatchObject({ itemsMode: "always" });
    await page.toggle("Auto-accept matches");
    expect(page.isOn("Auto-accept matches")).toBe(true);
    expect(localStorage.getItem("autoAccept")).toBe("on");
  });

  it("hides the scoreboard group with lanes off and keeps its preview unpushed until lanes return", async () => {
    const page = await openSettings();
    await page.toggle("Alignment preview");
    expect(lastPush()).toMatchObject({ lanesPreview: true });
    expect(localStorage.getItem("lanesPreview")).toBe("on");
    await page.toggle("Lane gold and CS");
    expect(page.group("Scoreboard alignment")).toBeNull();
    expect(lastPush()).toMatchObject({ lanes: false, lanesPreview: false });
    await page.toggle("Lane gold and CS");
    expect(page.isOn("Alignment preview")).toBe(true);
    expect(lastPush()).toMatchObject({ lanes: true, lanesPreview: true });
  });

  it("shows slider values with one decimal and resets each record whole, previews untouched", async () => {
    storeSetting("laneAlignment", { totalsTop: 15, rowsTop: 34, rowGap: 7.8, swap: true });
    const page = await openSettings();
    expect(page.detail("Team gold")).toBe("15.0% of screen height");
    expect(page.detail("Row spacing")).toBe("7.8% of screen height");
    expect(page.detail("Minimap size")).toBe("24.5% of screen height");
    const slider = page.control("Minimap size") as HTMLInputElement;
    act(() => {
      slider.value = "30.3";
      slider.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await page.toggle("Minimap on the left");
    await page.toggle("Minimap alignment preview");
    expect(JSON.parse(localStorage.getItem("overlayLayout")!)).toMatchObject({
      mapSize: 30.3,
      mapLeft: true,
    });
    expect(lastPush()).toMatchObject({ minimapLeft: true, overlayPreview: true });
    for (const group of ["Scoreboard alignment", "Minimap & HUD alignment"]) {
      act(() => (page.group(group)!.querySelector(".group-footer button") as HTMLElement).click());
    }
    await advance();
    expect(page.isOn("Red team on the left")).toBe(false);
    expect(page.isOn("Minimap on the left")).toBe(false);
    expect(page.isOn("Minimap alignment preview")).toBe(true);
    expect(page.detail("Team gold")).toBe("21.0% of screen height");
  });

  it("turning the minimap features off pushes minimap false once; on again pushes true", async () => {
    const page = await openSettings();
    await page.toggle("Jungle camp timers");
    await page.toggle("Jungle path");
    const before = fake.calls("set_overlay_state").length;
    await page.toggle("Inhibitor timers");
    expect(fake.calls("set_overlay_state")).toHaveLength(before + 1);
    expect(lastPush()).toMatchObject({ minimap: false });
    await page.toggle("Jungle path");
    expect(lastPush()).toMatchObject({ minimap: true });
  });

  it("words the Startup group for Linux and names the enemy alerts by what they say", async () => {
    const page = await openSettings();
    const startup = page.group("Startup")!;
    expect(startup.querySelector(".row-title")?.textContent).toBe("Start at login");
    expect(startup.querySelector(".group-footer")?.textContent).toBe(
      "Brindleway can only open when League starts while it's running, so it waits in the system tray.",
    );
    await page.toggle("Enemy item and level alerts");
    expect(localStorage.getItem("spikeAlerts")).toBe("off");
  });

  it("puts start at login back to the real state when a change fails", async () => {
    fake.handle("plugin:autostart|enable", () => {
      throw "access denied";
    });
    const page = await openSettings();
    expect(page.isOn("Start at login")).toBe(false);
    await page.toggle("Start at login");
    expect(page.isOn("Start at login")).toBe(false);
    expect(fake.calls("write_log")).toContainEqual({
      level: "ERROR",
      message: "Changing start at login failed: access denied",
    });
  });

  it("shows the log path, the version and resets the panel position without feedback", async () => {
    const page = await openSettings();
    expect(page.detail("Log file")).toBe("/tmp/brindleway-fake/brindleway.log");
    expect(page.detail("Version")).toBe("Brindleway 1.6.0");
    act(() => (page.root.querySelector(".small-button") as HTMLElement).click());
    await advance();
    expect(fake.calls("reset_overlay_position")).toEqual([{}]);
  });

  it("auto-accept switched on during a ready check accepts 1.2 s later", async () => {
    fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "ReadyCheck");
    fake.route("GET", "/lol-lobby/v2/lobby", null);
    fake.route("POST", "/lol-matchmaking/v1/ready-check/accept", null);
    const accepts = () =>
      fake.calls("lcu_request").filter((a) => a.path === "/lol-matchmaking/v1/ready-check/accept");
    const page = await openSettings();
    await advance(3000);
    expect(accepts()).toEqual([]);
    await page.toggle("Auto-accept matches");
    await advance(1100);
    expect(accepts()).toEqual([]);
    await advance(100);
    expect(accepts()).toHaveLength(1);
  });

  it("highlights no segment for an unknown items mode", async () => {
    localStorage.setItem("itemsMode", "sometimes");
    const page = await openSettings();
    expect(page.root.querySelector(".segmented .active")).toBeNull();
  });
});

describe("the alignment groups' rows", () => {
  // Each slider: its label, the stored record it moves, the field, the range the stored setting
  // holds the field to, and a value inside it.
  const sliders: [string, string, string, number, number, number][] = [
    ["Team gold", "laneAlignment", "totalsTop", 5, 50, 12.3],
    ["First lane row", "laneAlignment", "rowsTop", 15, 70, 40.1],
    ["Row spacing", "laneAlignment", "rowGap", 3, 15, 3.4],
    ["Minimap size", "overlayLayout", "mapSize", 12, 50, 49.9],
    ["Minimap distance from the side", "overlayLayout", "mapSide", 0, 10, 0],
    ["Minimap distance from the bottom", "overlayLayout", "mapBottom", 0, 10, 7.5],
    ["HUD strip height", "overlayLayout", "hudBottom", 5, 40, 22.2],
  ];

  it.each(sliders)(
    "%s slides over %s.%s from %d to %d in tenths and saves the record whole",
    async (label, key, field, min, max, value) => {
      const page = await openSettings();
      const slider = page.control(label) as HTMLInputElement;
      expect(slider.tagName).toBe("INPUT");
      expect([slider.type, slider.min, slider.max, slider.step]).toEqual([
        "range",
        String(min),
        String(max),
        "0.1",
      ]);
      act(() => {
        slider.value = String(value);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await advance();
      const stored = JSON.parse(localStorage.getItem(key)!) as Record<string, unknown>;
      expect(stored[field]).toBe(value);
      // The other fields of the record are stored beside it, the flags among them.
      expect(typeof stored[key === "laneAlignment" ? "swap" : "mapLeft"]).toBe("boolean");
      expect(page.detail(label)).toBe(`${value.toFixed(1)}% of screen height`);
    },
  );

  it("lists each group's rows in the tab's order", async () => {
    const page = await openSettings();
    const titles = (header: string) =>
      [...page.group(header)!.querySelectorAll(".row-title")].map((t) => t.textContent);
    expect(titles("Scoreboard alignment")).toEqual([
      "Alignment preview",
      "Team gold",
      "First lane row",
      "Row spacing",
      "Red team on the left",
    ]);
    expect(titles("Minimap & HUD alignment")).toEqual([
      "Alignment preview",
      "Minimap size",
      "Minimap distance from the side",
      "Minimap distance from the bottom",
      "Minimap on the left",
      "HUD strip height",
    ]);
    expect(page.detail("Minimap on the left")).toBe("Matches League's Flip Minimap setting");
    expect(page.detail("Red team on the left")).toBeUndefined();
  });
});

describe("every row of the tab", () => {
  // What working a row's control changes: the text stored under a key, one field of a stored
  // record (a slider moved to its lowest end, a flag turned on), or a command to the host.
  type Change = { key: string; text: string } | { key: string; field: string } | { call: string };
  type Kind = "switch" | "slider" | "choice" | "button" | "text";
  // Each row in the tab's order: its group, its title, its control's kind, the control's name (a
  // switch's or slider's label, a button's text, the choice's option to pick) and its change.
  const rows: [string, string, Kind, string, Change | null][] = [
    ["Startup", "Start at login", "switch", "Start at login", { call: "plugin:autostart|enable" }],
    [
      "Startup",
      "Open when League starts",
      "switch",
      "Open when League starts",
      { key: "openOnLeague", text: "off" },
    ],
    [
      "Startup",
      "Keep running in the tray when closed",
      "switch",
      "Keep running in the tray",
      { key: "trayOnClose", text: "off" },
    ],
    [
      "Queue",
      "Auto-accept matches",
      "switch",
      "Auto-accept matches",
      { key: "autoAccept", text: "on" },
    ],
    ["In-game overlays", "Build panel", "choice", "Always", { key: "itemsMode", text: "always" }],
    [
      "In-game overlays",
      "Build panel position",
      "button",
      "Reset",
      { call: "reset_overlay_position" },
    ],
    [
      "In-game overlays",
      "Enemy item and level alerts",
      "switch",
      "Enemy item and level alerts",
      { key: "spikeAlerts", text: "off" },
    ],
    [
      "In-game overlays",
      "Lane gold & CS on the scoreboard",
      "switch",
      "Lane gold and CS",
      { key: "lanes", text: "off" },
    ],
    [
      "In-game overlays",
      "Loading screen scouting",
      "switch",
      "Loading screen scouting",
      { key: "scout", text: "off" },
    ],
    [
      "Minimap overlay",
      "Jungle camp timers",
      "switch",
      "Jungle camp timers",
      { key: "overlay.jungleTimers", text: "false" },
    ],
    [
      "Minimap overlay",
      "Jungle path",
      "switch",
      "Jungle path",
      { key: "overlay.junglePath", text: "false" },
    ],
    [
      "Minimap overlay",
      "Inhibitor timers",
      "switch",
      "Inhibitor timers",
      { key: "overlay.inhibTimers", text: "false" },
    ],
    [
      "HUD strip",
      "Skill level-up prompt",
      "switch",
      "Skill level-up prompt",
      { key: "overlay.skillPrompt", text: "false" },
    ],
    [
      "HUD strip",
      "Real-time stats",
      "switch",
      "Real-time stats",
      { key: "overlay.liveStats", text: "false" },
    ],
    [
      "Scoreboard alignment",
      "Alignment preview",
      "switch",
      "Alignment preview",
      { key: "lanesPreview", text: "on" },
    ],
    [
      "Scoreboard alignment",
      "Team gold",
      "slider",
      "Team gold",
      { key: "laneAlignment", field: "totalsTop" },
    ],
    [
      "Scoreboard alignment",
      "First lane row",
      "slider",
      "First lane row",
      { key: "laneAlignment", field: "rowsTop" },
    ],
    [
      "Scoreboard alignment",
      "Row spacing",
      "slider",
      "Row spacing",
      { key: "laneAlignment", field: "rowGap" },
    ],
    [
      "Scoreboard alignment",
      "Red team on the left",
      "switch",
      "Red team on the left",
      { key: "laneAlignment", field: "swap" },
    ],
    [
      "Minimap & HUD alignment",
      "Alignment preview",
      "switch",
      "Minimap alignment preview",
      { key: "overlayPreview", text: "true" },
    ],
    [
      "Minimap & HUD alignment",
      "Minimap size",
      "slider",
      "Minimap size",
      { key: "overlayLayout", field: "mapSize" },
    ],
    [
      "Minimap & HUD alignment",
      "Minimap distance from the side",
      "slider",
      "Minimap distance from the side",
      { key: "overlayLayout", field: "mapSide" },
    ],
    [
      "Minimap & HUD alignment",
      "Minimap distance from the bottom",
      "slider",
      "Minimap distance from the bottom",
      { key: "overlayLayout", field: "mapBottom" },
    ],
    [
      "Minimap & HUD alignment",
      "Minimap on the left",
      "switch",
      "Minimap on the left",
      { key: "overlayLayout", field: "mapLeft" },
    ],
    [
      "Minimap & HUD alignment",
      "HUD strip height",
      "slider",
      "HUD strip height",
      { key: "overlayLayout", field: "hudBottom" },
    ],
    ["About", "Version", "button", "Check for updates", { call: "plugin:updater|check" }],
    ["About", "Log file", "text", "", null],
  ];

  const controlOf: Record<Kind, string> = {
    switch: "[role=switch]",
    slider: "input[type=range]",
    choice: ".segmented [role=radio]",
    button: "button",
    text: ".row-accessory",
  };

  it("shows the groups and their rows in the tab's order", async () => {
    const page = await openSettings();
    const shown = [...page.root.querySelectorAll(".group")].flatMap((group) =>
      [...group.querySelectorAll(".row-title")].map((title) => [
        group.querySelector(".group-header")?.textContent,
        title.textContent,
      ]),
    );
    expect(shown).toEqual(rows.map(([group, title]) => [group, title]));
  });

  it.each(rows)("%s: %s is a %s (%s) and changes %j", async (header, title, kind, name, change) => {
    const page = await openSettings();
    const row = [...page.group(header)!.querySelectorAll(".row")].find(
      (r) => r.querySelector(".row-title")?.textContent === title,
    );
    expect(row, `no row ${title} in ${header}`).toBeDefined();
    const controls = [...row!.querySelectorAll<HTMLElement>(controlOf[kind])];
    if (change === null) {
      expect(controls).toEqual([]);
      return;
    }
    const control =
      kind === "switch" || kind === "slider"
        ? controls.find((c) => c.getAttribute("aria-label") === name)
        : controls.find((c) => c.textContent === name);
    expect(control, `no ${kind} named ${name}`).toBeDefined();
    // The update banner checks on its own too: a call counts from the press on.
    const before = "call" in change ? fake.calls(change.call).length : 0;
    act(() => {
      if (control instanceof HTMLInputElement) {
        control.value = control.min;
        control.dispatchEvent(new Event("input", { bubbles: true }));
      } else control!.click();
    });
    await advance();
    if ("call" in change) {
      expect(fake.calls(change.call)).toHaveLength(before + 1);
    } else if ("text" in change) {
      expect(localStorage.getItem(change.key)).toBe(change.text);
    } else {
      const stored = JSON.parse(localStorage.getItem(change.key)!) as Record<string, unknown>;
      const moved = control instanceof HTMLInputElement ? Number(control.min) : true;
      expect(stored[change.field]).toBe(moved);
    }
  });

  it("leaves the log row out while the host names no log file", async () => {
    fake.handle("log_path", () => null);
    const page = await openSettings();
    const titles = [...page.group("About")!.querySelectorAll(".row-title")];
    expect(titles.map((t) => t.textContent)).toEqual(["Version"]);
  });
});
