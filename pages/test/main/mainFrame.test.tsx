import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { fake } from "../fakeHost";
import { fetchRoutes, type FetchAnswer } from "../support/fetchRoutes";
import { gameDataDir } from "../support/gameData";
import { advance, mountPage, resetOverlayPage } from "../support/overlayPage";
import { fixtureData } from "../fixtures/advisorFixtures";
import { FullscreenBanner, Sidebar, TitleBar, type TabId } from "../../src/main/frame";
import { MainLayout, PlayerSearch } from "../../src/main/layout";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const settingsPath = "/lol-game-settings/v1/game-settings";
const windowMode = (mode: number) => ({ General: { WindowMode: mode } });

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  resetOverlayPage();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("{}")),
  );
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const click = (element: Element | null) => act(() => (element as HTMLElement).click());
const ops = () => fake.windowCalls.map((call) => call.op);

function mouse(element: Element, type: string, init: MouseEventInit = {}) {
  act(() => void element.dispatchEvent(new MouseEvent(type, { bubbles: true, ...init })));
}

describe("TitleBar", () => {
  it("runs the window operations of its buttons on the main window", async () => {
    const root = mountPage(<TitleBar status="In game" live />);
    for (const name of ["Minimize", "Maximize", "Close"]) {
      click(root.querySelector(`[aria-label="${name}"]`));
    }
    await advance();
    expect(ops()).toEqual(["minimize", "toggle_maximize", "close"]);
    expect(new Set(fake.windowCalls.map((c) => c.label))).toEqual(new Set(["main"]));
    expect(root.querySelector(".titlebar-status.live")!.textContent).toBe("In game");
  });

  it("drags and maximizes only from the bar, the brand and the pill themselves", async () => {
    const root = mountPage(<TitleBar status="Connected" live={false} />);
    for (const selector of [".titlebar", ".titlebar-brand", ".titlebar-status"]) {
      mouse(root.querySelector(selector)!, "mousedown", { button: 0, detail: 1 });
    }
    mouse(root.querySelector(".titlebar")!, "mousedown", { button: 2, detail: 1 });
    for (const selector of [".titlebar-logo", ".dot", "[aria-label=Close] svg"]) {
      mouse(root.querySelector(selector)!, "mousedown", { button: 0, detail: 1 });
      mouse(root.querySelector(selector)!, "dblclick", { button: 0, detail: 2 });
    }
    mouse(root.querySelector(".titlebar-status")!, "dblclick", { button: 0, detail: 2 });
    await advance();
    expect(ops()).toEqual([
      "start_dragging",
      "start_dragging",
      "start_dragging",
      "toggle_maximize",
    ]);
    expect(root.querySelector(".titlebar-status.live")).toBeNull();
  });
});

describe("Sidebar", () => {
  function Harness(props: { badge: boolean }) {
    const [tab, setTab] = useState<TabId>("home");
    return (
      <Sidebar tab={tab} setTab={setTab} gameBadge={props.badge} search={<i class="slot" />} />
    );
  }

  it("selects the clicked tab and shows the badge on Game only", () => {
    const root = mountPage(<Harness badge />);
    expect(root.querySelector("[role=tablist]")!.getAttribute("aria-label")).toBe("Sections");
    expect(root.querySelector("nav > .slot")).not.toBeNull();
    const labels = [...root.querySelectorAll(".side-item")].map((b) => b.getAttribute("title"));
    expect(labels).toEqual(["Home", "Game", "Tier list", "Patch notes", "Help", "Settings"]);
    expect(root.querySelectorAll(".side-foot .side-item")).toHaveLength(2);
    click(root.querySelector('[title="Settings"]'));
    const selected = root.querySelectorAll('[aria-selected="true"]');
    expect([...selected].map((b) => b.getAttribute("title"))).toEqual(["Settings"]);
    expect(selected[0].classList.contains("active")).toBe(true);
    const game = root.querySelector('[title="Game"]')!;
    expect(game.querySelector(".side-badge")).not.toBeNull();
    expect(game.querySelector(".side-live")!.textContent).toBe("LIVE");
    expect(root.querySelectorAll(".side-badge, .side-live")).toHaveLength(2);
  });

  it("shows no badge while the game is not active", () => {
    const root = mountPage(<Harness badge={false} />);
    expect(root.querySelectorAll(".side-badge, .side-live")).toHaveLength(0);
  });
});

describe("FullscreenBanner", () => {
  const modeReads = () => fake.calls("lcu_request").filter((a) => a.path === settingsPath).length;

  it("asks nothing without a client and checks afresh on each phase", async () => {
    fake.route("GET", settingsPath, windowMode(0));
    const root = mountPage(<FullscreenBanner phase={null} />);
    await advance(60_000);
    expect(modeReads()).toBe(0);
    expect(root.querySelector(".banner")).toBeNull();
    mountPage(<FullscreenBanner phase="InProgress" />);
    await advance();
    expect(modeReads()).toBe(1);
    expect(document.querySelector(".banner p")!.textContent).toBe(
      "Overlays can't show over exclusive Fullscreen. Borderless looks the same on one monitor." +
        " Applies from your next game.",
    );
  });

  it("switches to Borderless; a failed re-read hides the banner", async () => {
    let reads = 0;
    fake.route("GET", settingsPath, () => {
      if (reads++ > 0) throw "client gone";
      return windowMode(0);
    });
    fake.route("PATCH", settingsPath, null);
    fake.route("POST", "/lol-game-settings/v1/save", null);
    const root = mountPage(<FullscreenBanner phase="None" />);
    await advance();
    expect(root.querySelector(".banner p")!.textContent).not.toContain("next game");
    click(root.querySelector(".pill-button"));
    await advance();
    expect(root.querySelector(".banner")).toBeNull();
    expect(fake.calls("write_log")).toContainEqual({
      level: "INFO",
      message: "Switched League to Borderless",
    });
  });

  it("keeps the banner with the error of a failed switch and logs it", async () => {
    fake.route("GET", settingsPath, windowMode(0));
    fake.route("PATCH", settingsPath, () => {
      throw "Settings are locked";
    });
    const root = mountPage(<FullscreenBanner phase="Lobby" />);
    await advance();
    click(root.querySelector(".pill-button"));
    await advance();
    expect(root.querySelector(".banner .status.error")!.textContent).toBe(
      "Couldn't change the setting: Settings are locked",
    );
    expect(fake.calls("write_log")).toContainEqual({
      level: "ERROR",
      message: "Switching to Borderless failed: Settings are locked",
    });
  });
});

describe("PlayerSearch", () => {
  function submit(root: HTMLElement, text: string) {
    const input = root.querySelector("input")!;
    act(() => {
      input.value = text;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const event = new Event("submit", { bubbles: true, cancelable: true });
    act(() => void root.querySelector("form")!.dispatchEvent(event));
    return event;
  }

  it("hints at the form, clears the hint on typing and opens the profile once data is there", () => {
    const root = mountPage(<PlayerSearch data={null} />);
    expect(submit(root, "Nobody").defaultPrevented).toBe(true);
    expect(root.querySelector(".side-search-hint")!.textContent).toBe("Use Name#TAG");
    const event = submit(root, " Fox Fire # EUW ");
    expect(event.defaultPrevented).toBe(true);
    // Without Riot's data the profile waits, and the search says so.
    expect(root.querySelector(".side-search-hint")!.textContent).toBe(
      "Opens once Riot's data has loaded",
    );
    expect(root.querySelector("[role=dialog]")).toBeNull();
    act(() => render(<PlayerSearch data={fixtureData()} />, root));
    expect(root.querySelector(".side-search-hint")).toBeNull();
    expect(root.querySelector("[role=dialog]")!.getAttribute("aria-label")).toBe("Fox Fire#EUW");
    expect(root.querySelector("input")!.value).toBe(" Fox Fire # EUW ");
    click(root.querySelector("[role=dialog] button"));
    expect(root.querySelector("[role=dialog]")).toBeNull();
  });

  it("opens its field from the narrow layout's button with the typing in it; Escape closes", () => {
    const root = mountPage(<PlayerSearch data={null} />);
    const form = root.querySelector("form")!;
    const input = root.querySelector("input")!;
    click(root.querySelector(".side-search-button"));
    expect(form.classList.contains("open")).toBe(true);
    expect(document.activeElement).toBe(input);
    act(
      () =>
        void input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    expect(form.classList.contains("open")).toBe(false);
    click(root.querySelector(".side-search-button"));
    expect(document.activeElement).toBe(input);
  });
});

describe("MainLayout without Riot's static data", () => {
  const layout = (tab: TabId, error: string | null) =>
    mountPage(
      <MainLayout
        phase="None"
        status="Connected"
        tab={tab}
        setTab={() => {}}
        gameActive={false}
        data={null}
        error={error}
        advice={null}
        lobbyPicks={false}
      />,
    );
  const subtitle = (root: HTMLElement) => root.querySelector(".large-title p")?.textContent;

  it.each<[TabId, string]>([
    ["home", "Home"],
    ["game", "Game"],
    ["tiers", "Tier list"],
    ["patch", "Patch notes"],
  ])("says why on %s, offers to try again, and claims no loading beside it", (tab, title) => {
    const root = layout(tab, "no connection to Riot's servers. Check your internet connection.");
    expect(root.querySelector(".static-error p")!.textContent).toBe(
      "Couldn't load Riot's static data: no connection to Riot's servers. Check your internet " +
        "connection. Brindleway keeps trying on its own.",
    );
    expect(root.querySelector(".static-error button")!.textContent).toBe("Try again");
    expect(root.querySelector(".large-title h1")!.textContent).toBe(title);
    expect(subtitle(root)).toBeUndefined();
    expect(root.textContent).not.toMatch(/Loading/);
  });

  it("says it is loading while no load has failed", () => {
    const root = layout("home", null);
    expect(root.querySelector(".static-error")).toBeNull();
    expect(subtitle(root)).toBe("Loading champion and item data…");
  });
});

describe("Try again beside the static-data error", () => {
  // The real files of one game version.
  const fixtureDir = gameDataDir();
  const files = ["item.json", "champion.json", "runesReforged.json", "summoner.json"];

  /** The page's hook and the layout over a fresh module, as a page load has them; the CDN
   * answers while `online.value` is on and fails as offline fetches do otherwise. */
  async function page(online: { value: boolean }) {
    vi.resetModules();
    const sd = await import("../../src/shared/staticData/staticData");
    const { MainLayout: Layout } = await import("../../src/main/layout");
    const { tryAgainShownMs } = await import("../../src/shared/stats/tryAgain");
    const data = `${sd.cdnBaseUrl}/cdn/15.22.1/data/en_US/`;
    const routes: Record<string, FetchAnswer> = {
      [`${sd.cdnBaseUrl}/api/versions.json`]: { status: 200, body: ["15.22.1"] },
      ...Object.fromEntries(
        files.map((file) => [
          data + file,
          { status: 200, text: readFileSync(resolve(fixtureDir, file), "utf8") },
        ]),
      ),
    };
    const served = fetchRoutes(routes);
    const asked: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
        asked.push(String(input));
        if (!online.value) throw new TypeError("Failed to fetch");
        return served.fetch(input, init);
      }),
    );
    function Page() {
      const { data: loaded, error } = sd.useStaticData();
      return (
        <Layout
          phase="None"
          status="Connected"
          tab="help"
          setTab={() => {}}
          gameActive={false}
          data={loaded}
          error={error}
          advice={null}
          lobbyPicks={false}
        />
      );
    }
    const root = mountPage(<Page />);
    await advance();
    return { root, asked, shownMs: tryAgainShownMs };
  }

  const banner = (root: HTMLElement) => root.querySelector(".static-error");
  const button = (root: HTMLElement) =>
    root.querySelector<HTMLButtonElement>(".static-error button")!;

  it.each([
    ["the network is still down", false],
    ["the network is back", true],
  ])("shows the try under way, then its result, when %s", async (_name, back) => {
    vi.setSystemTime(new Date(2026, 11, 17, 20, 14, 5));
    const online = { value: false };
    const { root, asked, shownMs } = await page(online);
    expect(banner(root)!.querySelector("p")!.textContent).toMatch(/^Couldn't load/);
    const before = asked.length;
    online.value = back;
    await click(button(root));
    expect(banner(root)!.querySelector("p")!.textContent).toBe(
      "Trying again to load Riot's static data…",
    );
    expect(button(root).textContent).toBe("Trying again…");
    expect(button(root).disabled).toBe(true);
    await advance(shownMs);
    // One try, whatever the number of components waiting.
    expect(asked.slice(before)[0]).toMatch(/versions\.json$/);
    expect(asked.slice(before).filter((url) => url.endsWith("versions.json"))).toHaveLength(1);
    if (back) {
      expect(banner(root)).toBeNull();
      return;
    }
    expect(banner(root)!.querySelector("p")!.textContent).toBe(
      "Still couldn't load Riot's static data: no connection to Riot's servers. Check your " +
        "internet connection. Tried again at 20:14:05. Brindleway keeps trying on its own.",
    );
    expect(button(root).textContent).toBe("Try again");
    expect(button(root).disabled).toBe(false);
  });
});
