import { describe, expect, it } from "vitest";
import { laneBoard, lanePlayer, statsBlend } from "../../src/advisor/buildAdvisor";
import {
  aramGame,
  championDetail,
  fixtureData,
  midGame,
  playerOf,
  redSideJungler,
  withItems,
  withoutRiotIds,
} from "../fixtures/advisorFixtures";

const data = fixtureData();

describe("laneBoard", () => {
  it("pairs each lane of the user's team in position order, differences from its side", () => {
    const live = withItems(
      withItems(midGame(), "Steel Warden#EUW", [3047, 3053]),
      "Mad Doctor#NA1",
      [1011, 3047, 1031],
    );
    playerOf(live, "Steel Warden#EUW").scores.creepScore = 87;
    playerOf(live, "Mad Doctor#NA1").scores.creepScore = 95;
    const board = laneBoard(live, data, "ORDER");
    expect(board.myTeam).toBe("ORDER");
    expect(board.lanes.map((l) => l.position)).toEqual([
      "TOP",
      "JUNGLE",
      "MIDDLE",
      "BOTTOM",
      "UTILITY",
    ]);
    expect(board.lanes[0]).toEqual({
      position: "TOP",
      ally: {
        championId: "Garen",
        name: "Garen",
        riotId: "Steel Warden#EUW",
        cs: 87,
        gold: 4400,
        level: 13,
      },
      enemy: {
        championId: "DrMundo",
        name: "Dr. Mundo",
        riotId: "Mad Doctor#NA1",
        cs: 95,
        gold: 2900,
        level: 13,
      },
      goldDiff: 1500,
      csDiff: -8,
    });
  });

  it("sums each team's item gold, stacks counted once, whether or not players have a lane", () => {
    const live = withItems(midGame(), "Lantern Keeper#EUW", [2003]);
    playerOf(live, "Lantern Keeper#EUW").items[0].count = 5;
    playerOf(live, "Lantern Keeper#EUW").position = "TOP";
    const board = laneBoard(live, data, "ORDER");
    expect(board.lanes.map((l) => l.position)).toEqual(["TOP", "JUNGLE", "MIDDLE", "BOTTOM"]);
    expect(board.lanes[0].ally.championId).toBe("Garen");
    const teamGold = (team: string) =>
      live.allPlayers
        .filter((p) => (p.team === "ORDER") === (team === "ORDER"))
        .reduce((sum, p) => sum + lanePlayer(p, data).gold, 0);
    expect(board.teamGold).toEqual({ ally: teamGold("ORDER"), enemy: teamGold("CHAOS") });
    expect(lanePlayer(playerOf(live, "Lantern Keeper#EUW"), data).gold).toBe(50);
  });

  it("leaves out a lane whose enemy has no position and keeps the others in order", () => {
    const live = midGame();
    playerOf(live, "Shadow Step#NA1").position = "";
    expect(laneBoard(live, data, "ORDER").lanes.map((l) => l.position)).toEqual([
      "TOP",
      "JUNGLE",
      "BOTTOM",
      "UTILITY",
    ]);
  });

  it("keeps the lane of a champion the static data does not know, under its live name", () => {
    const unknown = { ...data, champions: { ...data.champions } };
    delete unknown.champions.DrMundo;
    const board = laneBoard(midGame(), unknown, "ORDER");
    expect(board.lanes[0].enemy).toMatchObject({
      championId: "DrMundo",
      name: "Dr. Mundo",
      gold: 7000,
      unknown: true,
    });
    expect(board.lanes[0].ally).not.toHaveProperty("unknown");
    expect(board.teamGold.enemy).toBe(laneBoard(midGame(), data, "ORDER").teamGold.enemy);
  });

  it("reads the red side's board from its own side, and boards without Riot IDs", () => {
    const red = laneBoard(redSideJungler(), data, "CHAOS");
    const blue = laneBoard(midGame(), data, "ORDER");
    expect(red.lanes[1].ally.championId).toBe("Warwick");
    expect(red.lanes[1].goldDiff).toBe(-blue.lanes[1].goldDiff);
    expect(red.teamGold).toEqual({ ally: blue.teamGold.enemy, enemy: blue.teamGold.ally });
    const byName = laneBoard(withoutRiotIds(midGame()), data, "ORDER");
    expect(byName.lanes[0].ally).not.toHaveProperty("riotId");
  });

  it("has no lanes but both team golds on the ARAM map", () => {
    const board = laneBoard(aramGame(), data, "ORDER");
    expect(board.lanes).toEqual([]);
    expect(board.teamGold.ally).toBeGreaterThan(0);
    expect(board.teamGold.enemy).toBeGreaterThan(0);
  });
});

describe("statsBlend", () => {
  it("maps a detail's items by id text, a later entry of one id replacing the earlier", () => {
    const blend = statsBlend(championDetail());
    expect(blend.championGames).toBe(1200);
    expect(blend.championWinRate).toBe(0.51);
    expect(blend.items.get("3089")).toEqual({ games: 440, winRate: 0.5682 });
    expect(blend.items.get("6655")).toEqual({ games: 900, winRate: 0.52 });
  });

  it("reads a detail-shaped sub-record, and one without items", () => {
    const matchup = championDetail().matchup;
    expect(matchup && statsBlend(matchup).items.get("3157")).toEqual({ games: 9, winRate: 0.4444 });
    expect(statsBlend({ games: 10, winRate: 0.5 }).items.size).toBe(0);
  });
});
