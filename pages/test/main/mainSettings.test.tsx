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
