import { describe, expect, it } from "vitest";
import {
  dragonKillTeam,
  enemiesOf,
  findActivePlayer,
  laneOpponent,
  liveEvents,
  readLiveGame,
  playerIdentity,
  teamNumber,
  type LiveGameData,
  type LivePlayer,
} from "../../../src/shared/game/liveGame";
import identities from "../../fixtures/live-identities.json";

function player(name: string, team: string, position = "", riotId?: string): LivePlayer {
  return {
    ...(riotId ? { riotId } : {}),
    summonerName: name,
    championName: "Ahri",
    team,
    position,
    level: 1,
    items: [],
    scores: { kills: 0, deaths: 0, assists: 0, creepScore: 0 },
  };
}

function snapshot(players: LivePlayer[], active: { riotId?: string; summonerName?: string }) {
  return {
    activePlayer: { ...active, currentGold: 500, level: 1 },
    allPlayers: players,
    gameData: { gameTime: 100, mapNumber: 11 },
  } as LiveGameData;
}

describe("identification", () => {
  const named = [
    player("Me", "ORDER", "MIDDLE"),
    player("Top", "CHAOS", "TOP"),
    player("Mid", "CHAOS", "MIDDLE"),
    player("Ally", "ORDER", "TOP"),
  ];

  it("finds the active player and lane opponent by summoner name without Riot IDs", () => {
    const game = snapshot(named, { summonerName: "Me" });
    const me = findActivePlayer(game)!;
    expect(me.summonerName).toBe("Me");
    expect(enemiesOf(game, me).map((p) => p.summonerName)).toEqual(["Top", "Mid"]);
    expect(laneOpponent(game, me)?.summonerName).toBe("Mid");
  });

  it("prefers the Riot ID over the summoner name", () => {
    const players = [player("Me", "ORDER", "", "Other#1"), player("X", "CHAOS", "", "Me#EUW")];
    const game = snapshot(players, { riotId: "Me#EUW", summonerName: "Me" });
    expect(findActivePlayer(game)?.summonerName).toBe("X");
  });

  it.each<[string, LivePlayer[], { riotId?: string; summonerName?: string }, string | undefined]>([
    [
      "the active name with its tag, the others without",
      [player("Other", "CHAOS"), player("Me", "ORDER")],
      { summonerName: "Me#EUW" },
      "Me",
    ],
    [
      "no Riot ID on either side",
      [player("Other", "CHAOS"), player("Me", "ORDER")],
      { summonerName: "Me" },
      "Me",
    ],
    [
      "a Riot ID on the active player only",
      [player("Other", "CHAOS"), player("Me", "ORDER")],
      { riotId: "Me#EUW" },
      "Me",
    ],
    [
      "a Riot ID on the players only",
      [player("Other", "CHAOS", "", "Other#1"), player("", "ORDER", "", "Me#EUW")],
      { summonerName: "Me" },
      "",
    ],
    [
      "an exact name before one that matches without its tag",
      [player("Me#NA1", "CHAOS"), player("Me#EUW", "ORDER")],
      { summonerName: "Me#EUW" },
      "Me#EUW",
    ],
    [
      "Riot IDs on both sides that differ only in the tag",
      [player("Me", "CHAOS", "", "Me#NA1")],
      { riotId: "Me#EUW", summonerName: "Me" },
      undefined,
    ],
  ])("finds the player by %s", (_name, players, active, found) => {
    expect(findActivePlayer(snapshot(players, active))?.summonerName).toBe(found);
  });

  // The same table drives the native purchase watcher's test (src/overlay/purchase_test.cpp).
  it.each(identities.cases.map((c) => [c.name, c] as const))(
    "finds the player as the native watcher does: %s",
    (_name, { activePlayer, allPlayers, found }) => {
      const players = allPlayers.map((entry) => ({ ...entry, championName: "Ahri", items: [] }));
      const game = readLiveGame({ activePlayer, allPlayers: players, gameData: {} });
      const me = findActivePlayer(game);
      expect(me === undefined ? null : game.allPlayers.indexOf(me)).toBe(found);
    },
  );

  it("reads a Riot ID sent as game name and tag line into riotId, for every reader", () => {
    const game = readLiveGame({
      activePlayer: { riotIdGameName: "Me", riotIdTagLine: "EUW" },
      allPlayers: [
        { riotIdGameName: "Them", riotIdTagLine: "56399", summonerName: "Them" },
        { riotId: "Kept#1", riotIdGameName: "Other", riotIdTagLine: "2" },
        { riotIdGameName: "Half", summonerName: "Bot" },
      ],
      gameData: {},
    });
    expect(game.activePlayer.riotId).toBe("Me#EUW");
    expect(game.allPlayers.map((p) => p.riotId)).toEqual(["Them#56399", "Kept#1", undefined]);
    expect(game.allPlayers.map(playerIdentity)).toEqual(["Them#56399", "Kept#1", "Bot"]);
  });

  it("has no active player when nobody matches, and no opponent without a position", () => {
    expect(findActivePlayer(snapshot(named, { summonerName: "Ghost" }))).toBeUndefined();
    expect(findActivePlayer(snapshot(named, {}))).toBeUndefined();
    const unplaced = [player("Me", "ORDER"), player("Enemy", "CHAOS")];
    const game = snapshot(unplaced, { summonerName: "Me" });
    expect(laneOpponent(game, findActivePlayer(game)!)).toBeUndefined();
  });

  it("numbers the teams", () => {
    expect([teamNumber("ORDER"), teamNumber("CHAOS"), teamNumber("NEUTRAL")]).toEqual([
      100,
      200,
      null,
    ]);
  });
});

describe("dragon kills", () => {
  const players = [
    player("Blue", "ORDER", "JUNGLE", "Blue Jungler#EUW"),
    player("Red", "CHAOS", "JUNGLE"),
  ];
  const game = snapshot(players, { summonerName: "Red" });
  const kill = (KillerName?: string) => ({ EventName: "DragonKill", EventTime: 300, KillerName });

  it.each([
    ["the Riot ID", "Blue Jungler#EUW", "ORDER"],
    ["the game name alone", "Blue Jungler", "ORDER"],
    ["the summoner name", "Red", "CHAOS"],
    ["a minion or nobody known", "SRU_Minion", null],
    ["no killer", undefined, null],
  ])("are credited by %s", (_name, killer, team) => {
    expect(dragonKillTeam(game, kill(killer))).toBe(team);
  });

  it("read a missing event record or list as empty", () => {
    expect(liveEvents(game)).toEqual([]);
    expect(liveEvents({ ...game, events: {} })).toEqual([]);
    expect(liveEvents({ ...game, events: { Events: [kill("Red")] } })).toHaveLength(1);
  });
});

describe("readLiveGame", () => {
  it("keeps a sound snapshot as sent", () => {
    const sound = snapshot([player("A", "ORDER", "TOP", "A#1")], { riotId: "A#1" });
    expect(readLiveGame(JSON.parse(JSON.stringify(sound)))).toEqual({ ...sound, events: null });
  });

  it("leaves out what is no record, reads odd figures as 0 and odd names as none", () => {
    const raw = {
      activePlayer: { riotId: 5, currentGold: "x", level: 1e308 },
      allPlayers: [
        null,
        7,
        {
          riotId: "B#1",
          summonerName: {},
          championName: null,
          team: 100,
          level: "12",
          items: [null, { itemID: "3089", slot: 1 }],
          scores: { kills: Infinity, creepScore: 150 },
        },
      ],
      events: { Events: [null, { EventName: 3, EventTime: -Infinity, KillerName: "B" }] },
      gameData: { gameTime: 600 },
      extra: "kept",
    };
    expect(readLiveGame(raw)).toEqual({
      activePlayer: { currentGold: 0, level: 0 },
      allPlayers: [
        {
          riotId: "B#1",
          championName: "",
          team: "",
          level: 0,
          items: [{ itemID: 0, slot: 1 }],
          scores: { kills: 0, deaths: 0, assists: 0, creepScore: 150 },
        },
      ],
      events: { Events: [{ EventName: "", EventTime: 0, KillerName: "B" }] },
      gameData: { gameTime: 600, mapNumber: 0 },
      extra: "kept",
    });
  });

  it("refuses an answer that is no record, and gives the same reply the same snapshot", () => {
    for (const raw of [null, "ok", [], 5]) expect(() => readLiveGame(raw)).toThrow("no record");
    const raw = { gameData: { gameTime: 1 } };
    expect(readLiveGame(raw)).toBe(readLiveGame(raw));
  });
});
