import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { OverlayPage, overlayWidth } from "../../src/overlay/overlayPage";
import { cdnBaseUrl } from "../../src/shared/staticData/staticData";
import { fake } from "../fakeHost";
import { midGame } from "../fixtures/advisorFixtures";
import staticJson from "../fixtures/static-data.json";
import { fetchRoutes, type FetchAnswer } from "../support/fetchRoutes";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const cdn: Record<string, FetchAnswer> = {};
const files: [string, unknown][] = [
  ["/api/versions.json", [staticJson.version]],
  [`/cdn/${staticJson.version}/data/en_US/item.json`, { data: staticJson.items }],
  [`/cdn/${staticJson.version}/data/en_US/champion.json`, { data: staticJson.champions }],
  [`/cdn/${staticJson.version}/data/en_US/runesReforged.json`, []],
  [`/cdn/${staticJson.version}/data/en_US/summoner.json`, { data: {} }],
];
for (const [path, body] of files) cdn[cdnBaseUrl + path] = { status: 200, body };

class StillObserver {
  observe() {}
  disconnect() {}
  unobserve() {}
}

const root = document.createElement("div");
document.body.append(root);
const wrapper = () => root.querySelector<HTMLElement>(".bp-page");
const sizes = () => fake.windowCalls.filter((c) => c.op === "set_size").map((c) => c.args.value);
const liveCalls = () => fake.calls("live_game_data").length;

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  fake.reset();
  fake.setLabel("overlay");
  localStorage.clear();
  vi.useFakeTimers();
  vi.stubGlobal("ResizeObserver", StillObserver);
  vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) =>
    setTimeout(() => frame(0), 16),
  );
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    height: 512.4,
  } as DOMRect);
});

afterEach(() => {
  act(() => render(null, root));
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// The static data is loaded once per page: the page that cannot load it comes first.
describe("OverlayPage", () => {
  it("says in one line that the static data is missing, and why in its tooltip", async () => {
    vi.stubGlobal("fetch", fetchRoutes({}).fetch);
    fake.scriptLive({ value: midGame() });
    act(() => render(<OverlayPage />, root));
    await advance(3000);
    const line = wrapper()!.querySelector(".overlay-line")!;
    expect(line.textContent).toBe("Can't load Riot's game data. Retrying…");
    expect(line.getAttribute("title")).toBe("Why: Riot's servers answered with error 404.");
    await advance(40);
    expect(wrapper()!.style.visibility).toBe("visible");
  });

  it("shows the panel with data and a game, visible once fitted, cleared after it", async () => {
    vi.stubGlobal("fetch", fetchRoutes(cdn).fetch);
    fake.scriptLive({ error: "No game running" });
    act(() => render(<OverlayPage />, root));
    await advance(1000);
    expect(liveCalls()).toBeGreaterThan(0);
    expect(root.innerHTML).toBe("");

    fake.scriptLive({ value: midGame() });
    await advance(1000);
    expect(wrapper()!.style.visibility).toBe("hidden");
    expect(wrapper()!.querySelector(".overlay-panel.bp")).not.toBeNull();
    expect(sizes()).toEqual([{ type: "Logical", width: overlayWidth, height: 513 }]);
    await advance(40);
    expect(wrapper()!.style.visibility).toBe("visible");

    // A purchase polls at once.
    const before = liveCalls();
    act(() => fake.emit("purchase"));
    await advance(0);
    expect(liveCalls()).toBe(before + 1);

    fake.scriptLive({ error: "No game running" });
    await advance(1000);
    expect(root.innerHTML).toBe("");
    expect(sizes()).toHaveLength(1);
  });
});
