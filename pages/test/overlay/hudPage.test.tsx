import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake } from "../fakeHost";
import {
  advance,
  failStaticData,
  mountPage,
  provideStaticData,
  resetOverlayPage,
  storeSetting,
} from "../support/overlayPage";
import {
  benchmarks,
  championDetail,
  fixtureData,
  gameStart,
  midGame,
  slotOptions,
} from "../fixtures/advisorFixtures";
import type { LiveGameData } from "../../src/shared/game/liveGame";
import {
  fetchBenchmarks,
  fetchChampionDetailWithFallback,
  fetchSlotOptions,
} from "../../src/shared/stats/statsApi";
import { statsUnreachable } from "../../src/shared/stats/statsRequest";
import { formatStatValue } from "../../src/overlay/hudModel";
import { HudPage } from "../../src/overlay/hudPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/statsApi")>()),
  fetchBenchmarks: vi.fn(),
  fetchChampionDetailWithFallback: vi.fn(),
  fetchSlotOptions: vi.fn(),
}));

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  resetOverlayPage();
  vi.mocked(fetchBenchmarks).mockResolvedValue(benchmarks());
  vi.mocked(fetchSlotOptions).mockResolvedValue(slotOptions());
  vi.mocked(fetchChampionDetailWithFallback).mockResolvedValue({
    detail: championDetail(),
    queue: 420,
  });
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.clearAllMocks();
});

async function showGame(live: LiveGameData | null) {
  fake.scriptLive(live ? { value: live } : { error: "No game running" });
  const root = mountPage(<HudPage />);
  await advance();
  provideStaticData(fixtureData());
  await advance();
  return root;
}

const keyOf = (root: Element) => root.querySelector(".hud-skill .hud-key")?.textContent ?? null;

/** Each statistics chip as "value label tone (tooltip)". */
const chipsOf = (root: Element) =>
  [...root.querySelectorAll(".hud-stat")].map(
    (chip) =>
      `${chip.querySelector("strong")?.textContent} ${chip.querySelector("small")?.textContent}` +
      ` ${chip.classList[1]} (${chip.getAttribute("title")})`,
  );

/** The mid-game snapshot with the user's ability points all spent. */
function noPointToSpend(live: LiveGameData): LiveGameData {
  live.activePlayer.abilities = {
    Q: { abilityLevel: 5 },
    W: { abilityLevel: 3 },
    E: { abilityLevel: 3 },
    R: { abilityLevel: 2 },
  };
  return live;
}

const previewStats = [
  "7.8 CS/min ahead (Average 7.10)",
  "0.60 Vision/min behind (Average 0.80)",
  "0.40 Takedowns/min even (Average 0.38)",
  "0.12 Deaths/min ahead (Average 0.18)",
];

describe("formatStatValue", () => {
  it.each([
    ["cs", 10.4, "10"],
    ["cs", 9.96, "10.0"],
    ["cs", 7.85, "7.8"],
    ["deaths", 0.125, "0.13"],
    ["vision", 12.5, "13"],
    ["takedowns", 0.4, "0.40"],
  ] as const)("writes %s %d as %s", (key, value, text) => {
    expect(formatStatValue({ key, value })).toBe(text);
  });
});

describe("HudPage", () => {
  it("shows the next skill and the player's statistics mid-game", async () => {
    const root = await showGame(midGame());
    expect(keyOf(root)).toBe("W");
    expect(root.querySelector(".hud-skill")?.textContent).toBe("Level up W");
    // Ahri at 20:10.5 (171 CS, 11.25 vision, 4/2/5) against her benchmarks.
    expect(chipsOf(root)).toEqual([
      "8.5 CS/min ahead (Average 7.40)",
      "0.56 Vision/min even (Average 0.60)",
      "0.45 Takedowns/min behind (Average 0.50)",
      "0.10 Deaths/min ahead (Average 0.20)",
    ]);
    const strip = root.querySelector<HTMLElement>(".hud")!;
    expect(parseFloat(strip.style.bottom)).toBeCloseTo(0.15 * window.screen.height, 6);
  });

  it("draws the sample in preview mode without a game, at the stored height", async () => {
    storeSetting("overlayPreview", true);
    storeSetting("overlayLayout", { hudBottom: 20 });
    const root = await showGame(null);
    expect(keyOf(root)).toBe("Q");
    expect(chipsOf(root)).toEqual(previewStats);
    const strip = root.querySelector<HTMLElement>(".hud")!;
    expect(parseFloat(strip.style.bottom)).toBeCloseTo(0.2 * window.screen.height, 6);
  });

  it("replaces each part of the sample with the game's own as soon as it exists", async () => {
    storeSetting("overlayPreview", true);
    // Before 180 s there are no statistics yet: the sample rows stay, the real key shows.
    const early = gameStart(midGame(), 100);
    const root = await showGame(early);
    expect(keyOf(root)).toBe("Q");
    expect(chipsOf(root)).toEqual(previewStats);
    early.activePlayer.level = 2;
    early.activePlayer.abilities = { Q: { abilityLevel: 1 } };
    await advance(1000);
    expect(keyOf(root)).toBe("E");
    expect(chipsOf(root)).toEqual(previewStats);
  });

  it("shows nothing with no point to spend and no statistics, outside preview", async () => {
    const root = await showGame(noPointToSpend(gameStart(midGame(), 100)));
    expect(root.innerHTML).toBe("");
  });

  it("leaves out the statistics with their toggle off, and the prompt with its own", async () => {
    storeSetting("overlayPreview", true);
    storeSetting("overlay.liveStats", false);
    const root = await showGame(null);
    expect(keyOf(root)).toBe("Q");
    expect(root.querySelector(".hud-stats")).toBeNull();
    storeSetting("overlay.liveStats", true);
    storeSetting("overlay.skillPrompt", false);
    expect(root.querySelector(".hud-skill")).toBeNull();
    expect(chipsOf(root)).toEqual(previewStats);
  });

  it("does no build-panel work and reads no game with both toggles off", async () => {
    storeSetting("overlay.skillPrompt", false);
    storeSetting("overlay.liveStats", false);
    const root = await showGame(midGame());
    await advance(5000);
    expect(root.innerHTML).toBe("");
    expect(fake.calls("live_game_data")).toEqual([]);
    expect(fetchSlotOptions).not.toHaveBeenCalled();
  });

  // Ahri at 20:10.5 (171 CS, 11.25 vision, 4/2/5) with nothing to compare with.
  const bareFigures = [
    "8.5 CS/min undefined",
    "0.56 Vision/min undefined",
    "0.45 Takedowns/min undefined",
    "0.10 Deaths/min undefined",
  ];
  const failureOf = (root: Element) => root.querySelector(".hud-note")?.textContent ?? null;

  it.each([
    ["down", statsUnreachable, bareFigures, "Could not reach the statistics service."],
    ["empty", null, [], null],
    ["ok", "benchmarks", ["8.5 CS/min ahead", "0.56 Vision/min even"], null],
  ] as const)(
    "with the service %s shows the figures it can and says only a failure",
    async (_name, answer, figures, failure) => {
      vi.mocked(fetchBenchmarks).mockResolvedValue(answer === "benchmarks" ? benchmarks() : answer);
      const root = await showGame(noPointToSpend(midGame()));
      const chips = chipsOf(root).map((chip) => chip.replace(/ \(.*\)$/, ""));
      expect(chips.slice(0, figures.length)).toEqual(figures);
      expect(failureOf(root)).toBe(failure);
    },
  );

  it("asks again on its own poll once the service is back, and drops the failure line", async () => {
    vi.mocked(fetchBenchmarks).mockResolvedValue(statsUnreachable);
    const root = await showGame(noPointToSpend(midGame()));
    expect(failureOf(root)).toBe("Could not reach the statistics service.");
    // The failure line sits in the statistics strip, on its one line.
    expect(root.querySelector(".hud-stats .hud-note")).not.toBeNull();
    expect(root.querySelector(".hud-stat")?.getAttribute("title")).toBe(
      "Could not reach the statistics service.",
    );
    const asked = vi.mocked(fetchBenchmarks).mock.calls.length;
    vi.mocked(fetchBenchmarks).mockResolvedValue(benchmarks());
    await advance(3000);
    expect(vi.mocked(fetchBenchmarks).mock.calls.length).toBeGreaterThan(asked);
    expect(failureOf(root)).toBeNull();
    expect(chipsOf(root)[0]).toBe("8.5 CS/min ahead (Average 7.40)");
  });

  it("says the failure before the figures begin, at the start of a game", async () => {
    vi.mocked(fetchBenchmarks).mockResolvedValue(statsUnreachable);
    const root = await showGame(noPointToSpend(gameStart(midGame(), 100)));
    expect(chipsOf(root)).toEqual([]);
    expect(failureOf(root)).toBe("Could not reach the statistics service.");
  });

  it("says in its strip's one line that the static data is missing", async () => {
    fake.scriptLive({ value: midGame() });
    const root = mountPage(<HudPage />);
    failStaticData("Riot's servers answered with error 503.");
    await advance(1000);
    expect(root.querySelector(".hud-stats .hud-note")?.textContent).toBe(
      "Can't load Riot's game data. Retrying…",
    );
    expect(chipsOf(root)).toEqual([]);
  });

  it("clears when the game ends", async () => {
    const root = await showGame(midGame());
    expect(keyOf(root)).toBe("W");
    fake.scriptLive({ error: "No game running" });
    await advance(3000);
    expect(root.innerHTML).toBe("");
  });
});
