import { describe, expect, it } from "vitest";
import {
  benchmarkQueueOf,
  historyGameMode,
  modeSurfaces,
  readGameMode,
  runningGameMode,
  statsQueueOf,
  surfacesOf,
  type ModeFacts,
  type ModeKind,
} from "../../../src/shared/game/gameMode";

// The shapes the client's game flow and the live data send for the modes players meet.
describe("readGameMode", () => {
  it.each<[string, ModeFacts, ModeKind, string]>([
    ["ranked solo", { queueId: 420, gameMode: "CLASSIC", mapId: 11 }, "rift", "Summoner's Rift"],
    ["draft", { queueId: 400, gameMode: "CLASSIC", mapId: 11 }, "rift", "Summoner's Rift"],
    ["Swiftplay", { queueId: 480, gameMode: "CLASSIC", mapId: 11 }, "rift", "Summoner's Rift"],
    ["Clash", { queueId: 700, gameMode: "CLASSIC", mapId: 11 }, "rift", "Summoner's Rift"],
    ["ARAM", { queueId: 450, gameMode: "ARAM", mapId: 12 }, "aram", "ARAM"],
    ["ARAM Clash", { queueId: 720, gameMode: "ARAM", mapId: 12 }, "aram", "ARAM"],
    ["URF", { queueId: 1900, gameMode: "URF", mapId: 11 }, "riftEvent", "URF"],
    [
      "All Random URF",
      { queueId: 900, gameMode: "ARURF", mapId: 11 },
      "riftEvent",
      "All Random URF",
    ],
    ["One for All", { queueId: 1020, gameMode: "ONEFORALL" }, "riftEvent", "One for All"],
    [
      "Ultimate Spellbook",
      { queueId: 1400, gameMode: "ULTBOOK" },
      "riftEvent",
      "Ultimate Spellbook",
    ],
    [
      "Nexus Blitz",
      { queueId: 1300, gameMode: "NEXUSBLITZ", mapId: 21 },
      "nexusBlitz",
      "Nexus Blitz",
    ],
    ["Arena", { queueId: 1700, gameMode: "CHERRY", mapId: 30 }, "arena", "Arena"],
    ["Swarm", { queueId: 1820, gameMode: "STRAWBERRY", mapId: 33 }, "swarm", "Swarm"],
    ["TFT", { queueId: 1100, gameMode: "TFT", mapId: 22 }, "tft", "Teamfight Tactics"],
    [
      "a custom game",
      { queueId: -1, gameMode: "CLASSIC", mapId: 11, custom: true },
      "practice",
      "Custom game",
    ],
    [
      "the Practice Tool",
      { queueId: -1, gameMode: "PRACTICETOOL", mapId: 11, custom: true },
      "practice",
      "Practice Tool",
    ],
    ["bots", { queueId: 870, gameMode: "CLASSIC", mapId: 11 }, "practice", "Co-op vs. AI"],
    ["the tutorial", { gameMode: "TUTORIAL", mapId: 11 }, "practice", "Tutorial"],
    ["a new event mode", { queueId: 2300, gameMode: "BRAWL", mapId: 35 }, "unknown", "this mode"],
    ["CLASSIC on another map", { gameMode: "CLASSIC", mapId: 35 }, "unknown", "this mode"],
    [
      "CLASSIC in a queue of no Rift mode",
      { queueId: 2300, gameMode: "CLASSIC" },
      "unknown",
      "this mode",
    ],
    // Without a game mode name: the queue, else the map.
    ["queue 1700 alone", { queueId: 1700 }, "arena", "Arena"],
    ["queue 1840 alone", { queueId: 1840 }, "swarm", "Swarm"],
    ["queue 1160 alone", { queueId: 1160 }, "tft", "Teamfight Tactics"],
    ["an unknown queue alone", { queueId: 2300, mapId: 11 }, "unknown", "this mode"],
    ["map 12 alone", { mapId: 12 }, "aram", "ARAM"],
    ["a queue on a map of another mode's own", { queueId: 420, mapId: 12 }, "aram", "ARAM"],
    ["map 22 alone", { mapId: 22 }, "tft", "Teamfight Tactics"],
    ["a custom game on map 11 alone", { queueId: -1, mapId: 11 }, "practice", "Custom game"],
    ["a history's custom game (queue 0)", { queueId: 0 }, "unknown", "this mode"],
    ["nothing", {}, "unknown", "this mode"],
    [
      "odd values",
      { queueId: "420", gameMode: 7, mapId: 1e300, custom: "yes" },
      "unknown",
      "this mode",
    ],
    ["a mode name in lower case", { gameMode: " cherry " }, "arena", "Arena"],
  ])("%s", (_what, facts, kind, name) => {
    const mode = readGameMode(facts);
    expect([mode.kind, mode.name]).toEqual([kind, name]);
  });

  it("keeps the queue and tells customs by flag or queue", () => {
    expect(readGameMode({ queueId: 420, gameMode: "CLASSIC" })).toEqual({
      kind: "rift",
      name: "Summoner's Rift",
      queue: 420,
      custom: false,
    });
    expect(readGameMode({ queueId: -1, gameMode: "ARAM", mapId: 12 })).toMatchObject({
      kind: "aram",
      custom: true,
    });
  });
});

describe("the table of surfaces", () => {
  /** The surfaces a kind offers: the table's fields that are on. */
  const offered = (kind: ModeKind) =>
    Object.entries(modeSurfaces[kind])
      .filter(([, on]) => on !== false && on !== null)
      .map(([surface]) => surface);

  it.each<[ModeKind, string[]]>([
    // Teamfight Tactics is no League game at all.
    ["tft", []],
    ["unknown", ["league", "versusPlayers"]],
    // Swarm's kills are of computer enemies: no KDA ratio.
    ["swarm", ["league"]],
    // Arena's overlays, without advice, imports, lanes or scores.
    ["arena", ["league", "overlays", "versusPlayers"]],
  ])("%s offers %j", (kind, surfaces) => {
    expect(offered(kind)).toEqual(surfaces);
  });

  it("shows a creep score only where minions give one", () => {
    const kinds = Object.entries(modeSurfaces).filter(([, s]) => s.creepScore);
    expect(kinds.map(([kind]) => kind)).toEqual([
      "rift",
      "aram",
      "riftEvent",
      "nexusBlitz",
      "practice",
    ]);
  });

  it("draws a jungler's first clear only where ranked Rift games stand for the mode", () => {
    // The service's paths come from ranked games on the Rift: URF's faster jungle is no such game.
    const kinds = Object.entries(modeSurfaces).filter(([, s]) => s.junglePath);
    expect(kinds.map(([kind]) => kind)).toEqual(["rift", "practice"]);
  });

  it("scores only Summoner's Rift and ARAM", () => {
    const scored = Object.entries(modeSurfaces).filter(([, s]) => s.scoring);
    expect(scored.map(([kind]) => kind)).toEqual(["rift", "aram"]);
  });

  it("writes no item set and takes no statistics in the Rift's rotating modes", () => {
    for (const kind of ["riftEvent", "nexusBlitz"] as const) {
      expect(modeSurfaces[kind]).toMatchObject({ runes: true, spells: true, itemSet: false });
      expect(modeSurfaces[kind].stats).toBeNull();
    }
  });
});

describe("statistics and benchmark queues", () => {
  it.each<[string, ModeFacts, number | null, number | null]>([
    ["ranked solo", { queueId: 420, gameMode: "CLASSIC", mapId: 11 }, 420, 420],
    ["ranked flex", { queueId: 440, gameMode: "CLASSIC", mapId: 11 }, 420, 420],
    ["Quickplay", { queueId: 490, gameMode: "CLASSIC", mapId: 11 }, 480, 480],
    ["Swiftplay", { queueId: 480, gameMode: "CLASSIC", mapId: 11 }, 480, 480],
    ["ARAM", { queueId: 450, gameMode: "ARAM", mapId: 12 }, 450, 450],
    ["a Rift game whose queue is not known", { gameMode: "CLASSIC", mapId: 11 }, 420, 420],
    ["an ARAM game whose queue is not known", { gameMode: "ARAM", mapId: 12 }, 450, 450],
    ["ARAM Clash", { queueId: 720, gameMode: "ARAM", mapId: 12 }, 450, null],
    ["a custom ARAM game", { queueId: -1, gameMode: "ARAM", mapId: 12 }, 450, null],
    ["a custom game", { queueId: -1, gameMode: "CLASSIC", mapId: 11, custom: true }, 420, null],
    ["bots", { queueId: 830, gameMode: "CLASSIC", mapId: 11 }, 420, null],
    ["the Practice Tool", { gameMode: "PRACTICETOOL", mapId: 11 }, 420, null],
    ["URF", { queueId: 1900, gameMode: "URF", mapId: 11 }, null, null],
    ["Nexus Blitz", { queueId: 1300, gameMode: "NEXUSBLITZ", mapId: 21 }, null, null],
    ["Arena", { queueId: 1700, gameMode: "CHERRY", mapId: 30 }, null, null],
    ["Swarm", { queueId: 1810, gameMode: "STRAWBERRY", mapId: 33 }, null, null],
    ["TFT", { queueId: 1090, gameMode: "TFT", mapId: 22 }, null, null],
    ["an unknown mode", { queueId: 2300, gameMode: "BRAWL" }, null, null],
  ])("%s: statistics %j, benchmarks %j", (_what, facts, stats, bench) => {
    const mode = readGameMode(facts);
    expect([statsQueueOf(mode), benchmarkQueueOf(mode)]).toEqual([stats, bench]);
  });

  it.each<[number, number | null]>([
    [420, 420],
    [450, 450],
    [490, 480],
    [1700, null],
    [1900, null],
    [0, null],
    [1100, null],
    [2300, null],
  ])("a history game of queue %i is scored against %j", (queue, bench) => {
    expect(benchmarkQueueOf(historyGameMode(queue))).toBe(bench);
  });
});

describe("runningGameMode", () => {
  const ranked: ModeFacts = { queueId: 420, gameMode: "CLASSIC", mapId: 11, custom: false };

  it("takes the client's queue when it speaks of the live game's mode", () => {
    const mode = runningGameMode({ gameMode: "CLASSIC", mapNumber: 11 }, ranked);
    expect(mode).toMatchObject({ kind: "rift", queue: 420 });
  });

  it("reads the live data alone with the client closed", () => {
    expect(runningGameMode({ gameMode: "CHERRY", mapNumber: 30 }, null).kind).toBe("arena");
    expect(runningGameMode({ gameMode: "CLASSIC", mapNumber: 11 }, null)).toMatchObject({
      kind: "rift",
      queue: null,
    });
  });

  it("trusts the live data over a client that speaks of another mode", () => {
    const mode = runningGameMode({ gameMode: "URF", mapNumber: 11 }, ranked);
    expect(mode).toMatchObject({ kind: "riftEvent", queue: null });
  });

  it("reads the client alone when the live data port is silent", () => {
    const tft = { queueId: 1100, gameMode: "TFT", mapId: 22 };
    expect(surfacesOf(runningGameMode(null, tft)).overlays).toBe(false);
    expect(runningGameMode(null, null).kind).toBe("unknown");
  });

  it("takes the client's mode when the live data names none", () => {
    const arena = { queueId: 1700, gameMode: "CHERRY", mapId: 30 };
    expect(runningGameMode({ mapNumber: 0 }, arena).kind).toBe("arena");
  });
});
