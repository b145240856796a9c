// The whole main page over odd values left in web storage: by hand, by an older build or by a
// slip. Every tab still renders, and what goes to the native side is what its reader accepts.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "./fakeHost";
import { advance, mountPage, provideStaticData, resetOverlayPage } from "./support/overlayPage";
import { overlayConfigProblem } from "./support/overlayConfigReader";
import { tabData } from "./support/tabs";
import { mainTabs, footTabs } from "../src/main/frame";
import { App } from "../src/main/root";

vi.mock("../src/shared/host", () => import("./fakeHost"));
vi.mock("../src/shared/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../src/shared/staticData")>()),
  useStaticData: (await import("./support/overlayPage")).useStaticDataStub,
}));
vi.mock("../src/advisor/advisorHooks", () => ({ useBuildAdvice: vi.fn(() => null) }));

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  resetOverlayPage();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("{}")),
  );
  fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "InProgress");
  fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 2 } });
  fake.scriptLive({ error: "No game running" });
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const features = ["jungleTimers", "junglePath", "inhibTimers", "liveStats", "skillPrompt"];
const textKeys = ["lanes", "scout", "trayOnClose", "openOnLeague", "autoAccept", "spikeAlerts"];

// [key, stored text]: wrong types, numbers that are not finite, other shapes and text that is
// not JSON, for every stored record and toggle the main page reads.
const oddValues: [string, string][] = [
  ["overlayLayout", '{"mapSize":"big"}'],
  ["overlayLayout", '{"mapSide":null,"mapBottom":[],"hudBottom":{}}'],
  ["overlayLayout", '{"mapLeft":"yes"}'],
  ["overlayLayout", '{"mapLeft":1,"mapSize":1e999}'],
  ["overlayLayout", "[24.5]"],
  ["overlayLayout", '"big"'],
  ["overlayLayout", "{mapSize:30"],
  ["laneAlignment", '{"rowGap":null}'],
  ["laneAlignment", '{"totalsTop":"21"}'],
  ["laneAlignment", '{"rowsTop":true,"swap":"on"}'],
  ["laneAlignment", "null"],
  ...features.flatMap((feature): [string, string][] => [
    [`overlay.${feature}`, '"off"'],
    [`overlay.${feature}`, "0"],
    [`overlay.${feature}`, '{"on":true}'],
    [`overlay.${feature}`, "off"],
  ]),
  ["overlayPreview", "1"],
  ["lanesPreview", "true"],
  ...textKeys.map((key): [string, string] => [key, "ON"]),
  ["focusEnemy", "<b>Zed</b>"],
  ["buildTab", "constructor"],
  ["fitHeight:overlay", "-5"],
];

const tabTitles = [...mainTabs, ...footTabs].map((tab) => tab.label);

async function visitEveryTab(root: HTMLElement) {
  for (const title of tabTitles) {
    act(() => (root.querySelector(`.side-item[title="${title}"]`) as HTMLElement).click());
    await advance(100);
    expect(root.querySelector(".app-content .large-title h1")?.textContent, title).toBeTruthy();
  }
}

const pushes = () => fake.calls("set_overlay_state").map((args) => args.config);

describe("the main page over odd stored values", () => {
  it.each(oddValues)("%s = %s: every tab renders and each push is accepted", async (key, text) => {
    const errors: unknown[] = [];
    const onError = (event: ErrorEvent) => errors.push(event.error);
    window.addEventListener("error", onError);
    localStorage.setItem(key, text);
    const root = mountPage(<App />);
    provideStaticData(tabData());
    await advance(1600);
    await visitEveryTab(root);
    window.removeEventListener("error", onError);

    expect(errors).toEqual([]);
    expect(pushes().length).toBeGreaterThan(0);
    for (const config of pushes()) expect(overlayConfigProblem(config)).toBeNull();
    expect(pushes().at(-1)).toMatchObject({ inGame: true });
  });

  it("sends an unknown itemsMode as stored, for the native side to refuse", async () => {
    localStorage.setItem("itemsMode", "Tab");
    mountPage(<App />);
    await advance();
    expect(overlayConfigProblem(pushes().at(-1))).toBe(
      "unknown variant `Tab`, expected one of `tab`, `always`, `off`",
    );
  });

  it("shows a wrong-typed layout field at its default; a change stores it sound", async () => {
    localStorage.setItem("overlayLayout", '{"mapSize":"big","mapLeft":"yes","hudBottom":20}');
    const root = mountPage(<App />);
    await advance();
    act(() => (root.querySelector('.side-item[title="Settings"]') as HTMLElement).click());
    await advance();
    const detail = (title: string) =>
      [...root.querySelectorAll(".row")]
        .find((row) => row.querySelector(".row-title")?.textContent === title)
        ?.querySelector(".row-detail")?.textContent;
    expect(detail("Minimap size")).toBe("24.5% of screen height");
    expect(detail("HUD strip height")).toBe("20.0% of screen height");
    const left = root.querySelector('[aria-label="Minimap on the left"]') as HTMLElement;
    expect(left.getAttribute("aria-checked")).toBe("false");
    act(() => left.click());
    await advance();
    expect(JSON.parse(localStorage.getItem("overlayLayout")!)).toEqual({
      mapSize: 24.5,
      mapSide: 0.3,
      mapBottom: 0.3,
      mapLeft: true,
      hudBottom: 20,
    });
    expect(pushes().at(-1)).toMatchObject({ minimapLeft: true });
  });
});
