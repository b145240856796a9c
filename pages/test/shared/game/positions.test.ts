// Positions other than the five lanes (the Practice Tool's and spectators' "NONE", the "" of
// customs and bot games) are no position on every surface.
import { describe, expect, it } from "vitest";
import { buildAdvice, laneBoard, panelBasis } from "../../../src/advisor/buildAdvisor";
import { detectSpikes, enemySnapshot } from "../../../src/advisor/spikeWatch";
import { scoutTargets } from "../../../src/overlay/scoutModel";
import { findActivePlayer, laneOpponent, readLiveGame } from "../../../src/shared/game/liveGame";
import { lanePosition, roleWord } from "../../../src/shared/game/positions";
import { fixtureData, midGame } from "../../fixtures/advisorFixtures";

const data = fixtureData();

describe("lanePosition", () => {
  it.each([
    ["TOP", "TOP"],
    ["jungle", "JUNGLE"],
    ["Middle", "MIDDLE"],
    ["BOTTOM", "BOTTOM"],
    ["utility", "UTILITY"],
    ["NONE", ""],
    ["none", ""],
    ["", ""],
    ["MID", ""],
    ["SUPPORT", ""],
    [null, ""],
    [3, ""],
    [undefined, ""],
  ])("%j is %j", (value, lane) => {
    expect(lanePosition(value)).toBe(lane);
  });
});

describe("roleWord", () => {
  it.each([
    ["UTILITY", "support"],
    ["MIDDLE", "mid"],
    ["", "this role"],
    ["FILL", "this role"],
    // A name every object has is no lane.
    ["__proto__", "this role"],
  ])("%j reads %j", (position, word) => {
    expect(roleWord(position, "this role")).toBe(word);
  });
});

describe.each(["NONE", "", "Invalid"])("a game where every position is %j", (position) => {
  const raw = midGame();
  for (const player of raw.allPlayers) player.position = position;
  const live = readLiveGame(raw);
  const user = findActivePlayer(live)!;

  it.each<[string, () => unknown, unknown]>([
    ["the snapshot's positions", () => live.allPlayers.filter((p) => "position" in p), []],
    ["the lane opponent", () => laneOpponent(live, user), undefined],
    ["the advice's lane opponent", () => buildAdvice(live, data)?.laneOpponent, null],
    ["the VS tab's champion", () => panelBasis(live, data, user, data.champions.Ahri, "").vs, null],
    [
      "the statistics' position",
      () => panelBasis(live, data, user, data.champions.Ahri, "").position,
      undefined,
    ],
    ["the lane board", () => laneBoard(live, data, "ORDER").lanes, []],
    ["the scouting cards", () => scoutTargets(live, data), []],
  ])("%s", (_what, read, expected) => {
    expect(read()).toEqual(expected);
  });

  it("tags no enemy's level-up as the lane opponent's", () => {
    const before = enemySnapshot(live, user, data);
    const later = structuredClone(raw);
    for (const player of later.allPlayers) player.level = 16;
    const after = readLiveGame(later);
    const alerts = detectSpikes(before, enemySnapshot(after, user, data), after, user, data);
    expect(alerts.filter((a) => a.laneOpponent || a.kind === "level")).toEqual([]);
  });
});
