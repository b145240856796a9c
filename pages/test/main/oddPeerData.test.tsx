// One case for each fault the generated replies found in the main window's tabs beside Home.
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { laneBoard } from "../../src/advisor/laneBoard";
import { ChampSelectHelper } from "../../src/main/champSelect";
import { LobbyPickEditor } from "../../src/main/lobbyPicks";
import { MinimapHudAlignmentGroup } from "../../src/main/settings";
import { maxPatchChanges, PatchNotesTab } from "../../src/main/patchNotes";
import { TierListTab } from "../../src/main/tierList";
import { availableTierQueues } from "../../src/main/tierListModel";
import { getChampSelectState } from "../../src/shared/client/clientChampSelect";
import { getLobbyPicks, maxLobbySlots } from "../../src/shared/client/clientLobby";
import type { LiveGameData } from "../../src/shared/game/liveGame";
import type { HealthReport } from "../../src/shared/stats/statsTypes";
import { fake } from "../fakeHost";
import { fixtureData, midGame } from "../fixtures/advisorFixtures";
import { advance, mountPage, resetOverlayPage } from "../support/overlayPage";
import { serveStats } from "../support/tabs";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const sessionPath = "/lol-champ-select/v1/session";
const member = { cellId: 0, championId: 103, assignedPosition: "middle", spell1Id: 4 };
let hour = 0;

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 2, 1) + ++hour * 3_600_000);
  resetOverlayPage();
  fake.route("GET", "/lol-gameflow/v1/session", { map: { id: 11 } });
});
afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the champion-select session", () => {
  it.each([
    ["a member that is no record beside the player", { myTeam: [null, member] }, 103],
    ["an id that is no whole number among the bans", { bans: { myTeamBans: [5e-324, 157] } }, 103],
    [
      "actions that are no lists",
      { actions: [5, [null, { championId: 16, completed: true }]] },
      103,
    ],
    [
      "no cell of its own, and a member without one",
      { localPlayerCellId: undefined, myTeam: [{}] },
      null,
    ],
  ])("with %s", async (_name, fields, championId) => {
    fake.route("GET", sessionPath, { localPlayerCellId: 0, myTeam: [member], ...fields });
    const state = await getChampSelectState();
    expect(state?.championId ?? null).toBe(championId);
    for (const id of state?.unavailable ?? []) expect(Number.isSafeInteger(id)).toBe(true);
  });

  it("asks for no insights of a summoner without a Riot ID, and shows a detail's patch texts", async () => {
    fake.route("GET", sessionPath, { localPlayerCellId: 0, myTeam: [member] });
    fake.route("GET", "/lol-summoner/v1/current-summoner", { puuid: "me" });
    const detail = { games: 1200, winRate: 0.51, pickRate: 0.08, banRate: 0.03, patches: [null] };
    const stats = serveStats(statsBaseUrl(), {
      "/api/champions/103?position=MIDDLE": { status: 200, body: detail },
      "/api/combos/103": { status: 200, body: { combos: [{ name: -1e308, when: "x" }] } },
    });
    const root = mountPage(<ChampSelectHelper data={fixtureData()} />);
    for (let i = 0; i < 4; i++) await advance();
    expect(root.querySelector(".cs-stats")?.textContent).toContain("1,200 games");
    expect(root.querySelector("[role=alert]")).toBeNull();
    expect(stats.paths().filter((p) => p.startsWith("/api/insights"))).toEqual([]);
  });
});

describe("the other tabs", () => {
  it("offer Ranked from a health report whose queues are no list or lack a patch", () => {
    const reports = [{ queues: -Infinity }, { queues: [null, { queue: 480, matches: 900 }] }];
    for (const report of reports) {
      expect(availableTierQueues(report as unknown as HealthReport)).toEqual(["420"]);
    }
  });

  it("pairs the lanes of players without scores or items, and leaves out a player that is none", () => {
    const live = midGame();
    const players = live.allPlayers.map((p) =>
      p.position === "TOP" ? { ...p, scores: undefined, items: null } : p,
    );
    const odd = { ...live, allPlayers: [null, ...players] } as unknown as LiveGameData;
    const top = laneBoard(odd, fixtureData(), "ORDER").lanes.find((l) => l.position === "TOP");
    expect([top?.ally.cs, top?.ally.gold, top?.enemy.cs]).toEqual([0, 0, 0]);
  });

  it("say the patch notes could not load for an answer that is no record", async () => {
    serveStats(statsBaseUrl(), { "/api/patch": { status: 200, body: 1e308 } });
    const root = mountPage(<PatchNotesTab data={fixtureData()} />);
    await advance();
    expect(root.querySelector(".large-title p")?.textContent).toBe(
      "Couldn't load the patch notes right now. Try again in a bit.",
    );
  });

  it("shows a patch change with an unknown verdict without one, odd texts as none, and leaves out one without a name", async () => {
    const change = { name: "Zed", verdict: "x", summary: {}, details: [] };
    const nameless = { ...change, name: 7 };
    serveStats(statsBaseUrl(), {
      "/api/patch": { status: 200, body: { patch: "15.22", champions: [null, nameless, change] } },
    });
    const root = mountPage(<PatchNotesTab data={fixtureData()} />);
    await advance();
    const [card, ...others] = root.querySelectorAll(".pn-card");
    expect(others).toEqual([]);
    expect(card.querySelector(".pn-name")?.textContent).toBe("Zed");
    expect(card.className).toBe("pn-card ");
    expect(card.querySelector(".pn-verdict")).toBeNull();
    expect(card.textContent).not.toMatch(/undefined|object|7/);
  });

  it("names no position for a tier row whose position is a name every object has", async () => {
    const row = { championId: 103, position: "__proto__", games: 500, wins: 260 };
    const rates = { winRate: 0.52, pickRate: 0.1, banRate: 0.05 };
    serveStats(statsBaseUrl(), {
      "/api/champions": { status: 200, body: { champions: [{ ...row, ...rates }] } },
    });
    const root = mountPage(<TierListTab data={fixtureData()} />);
    await advance();
    expect(root.querySelector(".tier-champ span")?.textContent).toBe("Ahri");
  });

  it("draws at most 300 changes of patch notes that list 5,000", async () => {
    const change = { name: "Zed", verdict: "nerf", summary: "Less armor.", details: [] };
    const champions = Array.from({ length: 5_000 }, (_, i) => ({ ...change, name: `Zed ${i}` }));
    serveStats(statsBaseUrl(), {
      "/api/patch": { status: 200, body: { patch: "15.22", champions } },
    });
    const root = mountPage(<PatchNotesTab data={fixtureData()} />);
    await advance();
    expect(root.querySelectorAll(".pn-card").length).toBe(maxPatchChanges);
  });

  it("reads at most five picks of a lobby that lists a thousand", async () => {
    const playerSlots = Array.from({ length: 1_000 }, () => ({ championId: 103 }));
    fake.route("GET", "/lol-lobby/v2/lobby", {
      gameConfig: { queueId: 480 },
      localMember: { playerSlots },
    });
    expect((await getLobbyPicks())?.slots.length).toBe(maxLobbySlots);
  });

  it("reads a stored slider length beyond the slider's range as the end it stands at", () => {
    localStorage.setItem("overlayLayout", JSON.stringify({ mapBottom: -1e21, mapSize: 1e300 }));
    const root = mountPage(<MinimapHudAlignmentGroup />);
    const details = [...root.querySelectorAll(".row-detail")].map((d) => d.textContent);
    expect(details).toContain("50.0% of screen height");
    expect(details).toContain("0.0% of screen height");
  });

  it("shows a lobby slot that is no record as a pick still to choose, beside the others", async () => {
    fake.route("GET", "/lol-lobby/v2/lobby", {
      gameConfig: { queueId: 480 },
      localMember: { playerSlots: [null, { championId: 103, positionPreference: "MIDDLE" }] },
    });
    serveStats(statsBaseUrl(), {});
    const root = mountPage(<LobbyPickEditor data={fixtureData()} fallback={null} />);
    await act(async () => {
      await advance();
    });
    const cards = [...root.querySelectorAll(".lobby-pick")].map((c) => c.textContent);
    expect(cards[0]).toBe("Pick 1: choose a champion in the lobby.");
    expect(cards[1]).toContain("Pick 2 · Mid");
  });
});
