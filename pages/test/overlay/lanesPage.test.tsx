import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake } from "../fakeHost";
import {
  advance,
  mountPage,
  provideStaticData,
  resetOverlayPage,
  storeSetting,
} from "../support/overlayPage";
import {
  fixtureData,
  midGame,
  playerOf,
  redSideJungler,
  withItems,
} from "../fixtures/advisorFixtures";
import type { LiveGameData } from "../../src/shared/game/liveGame";
import { LanesPage } from "../../src/overlay/lanesPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  resetOverlayPage();
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
});

async function showGame(live: LiveGameData | null) {
  fake.scriptLive(live ? { value: live } : { error: "No game running" });
  const root = mountPage(<LanesPage />);
  await advance();
  provideStaticData(fixtureData());
  await advance();
  return root;
}

/** The text of each chip line, its parts joined by blanks. */
const line = (element: Element | null) =>
  [...(element?.children ?? [])].map((part) => part.textContent).join(" ");

function totalsOf(root: Element) {
  const chip = root.querySelector(".chip-totals");
  const sub = chip?.querySelector(".chip-sub")?.textContent;
  return [line(chip?.querySelector(".chip-totals-row") ?? null), sub];
}

/** Each lane chip as [gold line, creep-score line, top]. */
function lanesOf(root: Element) {
  return [...root.querySelectorAll<HTMLElement>(".chip:not(.chip-totals)")].map((chip) => [
    line(chip.querySelector(".chip-main")),
    line(chip.querySelector(".chip-sub")),
    chip.style.top,
  ]);
}

/**
 * Every item gone but a Long Sword (350 gold) on the red side's top laner, and the two top
 * laners on the same creep score, seen by the red side's jungler.
 */
function redTopAhead(): LiveGameData {
  const live = redSideJungler();
  for (const player of live.allPlayers) player.items = [];
  withItems(live, "Mad Doctor#NA1", [1036]);
  playerOf(live, "Mad Doctor#NA1").scores.creepScore = 100;
  playerOf(live, "Steel Warden#EUW").scores.creepScore = 100;
  return live;
}

describe("LanesPage", () => {
  it("draws nothing without a board, and the sample while the lanes preview is on", async () => {
    const root = await showGame(null);
    expect(root.innerHTML).toBe("");
    storeSetting("lanesPreview", "on");
    expect(totalsOf(root)).toEqual(["12,435 ▶ 14,725", "2,290"]);
    expect(root.querySelector<HTMLElement>(".chip-totals")?.style.top).toBe("21%");
    expect(lanesOf(root)).toEqual([
      ["▶ 965", "▶ 20 cs", "34%"],
      ["▶ 750", "◀ 10 cs", "41.8%"],
      ["▶ 550", "▶ 10 cs", "49.6%"],
      ["▶ 25", "▶ 30 cs", "57.4%"],
      ["=", "◀ 10 cs", "65.2%"],
    ]);
    expect(root.querySelector(".chip-main .chip-even")?.textContent).toBe("=");
  });

  it("turns every arrow of the sample round with the sides swapped", async () => {
    storeSetting("lanesPreview", "on");
    storeSetting("laneAlignment", { totalsTop: 18, rowsTop: 30, rowGap: 10, swap: true });
    const root = await showGame(null);
    expect(totalsOf(root)).toEqual(["14,725 ◀ 12,435", "2,290"]);
    expect(root.querySelector<HTMLElement>(".chip-totals")?.style.top).toBe("18%");
    expect(lanesOf(root).map(([gold, cs, top]) => `${gold} | ${cs} | ${top}`)).toEqual([
      "◀ 965 | ◀ 20 cs | 30%",
      "◀ 750 | ▶ 10 cs | 40%",
      "◀ 550 | ◀ 10 cs | 50%",
      "◀ 25 | ◀ 30 cs | 60%",
      "= | ▶ 10 cs | 70%",
    ]);
  });

  it.each([
    // swap, totals, top lane
    [false, "0 ▶ 350", "▶ 350"],
    [true, "350 ◀ 0", "◀ 350"],
  ])("puts a red-side player's team on the left only with the swap (%s)", async (...row) => {
    const [swap, totals, top] = row;
    storeSetting("laneAlignment", { swap });
    const root = await showGame(redTopAhead());
    expect(totalsOf(root)).toEqual([totals, "350"]);
    expect(lanesOf(root)[0]).toEqual([top, "=", "34%"]);
    expect(root.querySelector(".chip-sub .chip-even")?.textContent).toBe("=");
  });

  it("shows a real board in place of the sample, equal totals with the arrow's '='", async () => {
    storeSetting("lanesPreview", "on");
    const live = midGame();
    for (const player of live.allPlayers) player.items = [];
    const root = await showGame(live);
    expect(totalsOf(root)).toEqual(["0 = 0", "0"]);
    expect(root.querySelector(".chip-totals-row .chip-arrow")?.textContent).toBe("=");
    expect(lanesOf(root).map(([gold]) => gold)).toEqual(["=", "=", "=", "=", "="]);
  });

  it("moves the later lanes up when a position is filled on one team only", async () => {
    const live = midGame();
    playerOf(live, "Quiet Monk#EUW").position = "";
    const root = await showGame(live);
    expect(lanesOf(root).map(([, , top]) => top)).toEqual(["34%", "41.8%", "49.6%", "57.4%"]);
  });

  it("shows only the totals chip for a board without lanes", async () => {
    const live = midGame();
    for (const player of live.allPlayers) player.position = "";
    const root = await showGame(live);
    expect(root.querySelectorAll(".chip")).toHaveLength(1);
    expect(root.querySelector(".chip-totals")).not.toBeNull();
  });

  it("asks nothing of the game while the lanes setting is off, and at once when it is on", async () => {
    storeSetting("lanes", "off");
    const root = await showGame(midGame());
    await advance(3000);
    expect(fake.calls("live_game_data")).toHaveLength(0);
    expect(root.innerHTML).toBe("");

    storeSetting("lanes", "on");
    await advance();
    expect(fake.calls("live_game_data")).toHaveLength(1);
    expect(root.querySelectorAll(".chip")).toHaveLength(6);
  });

  it("clears when the game ends", async () => {
    const root = await showGame(midGame());
    expect(root.querySelectorAll(".chip")).toHaveLength(6);
    fake.scriptLive({ error: "No game running" });
    await advance(1000);
    expect(root.innerHTML).toBe("");
  });
});
