// Structure names of both forms the game has used: team and lane where the name tells them.
import { describe, expect, it } from "vitest";
import { inhibitorSpot, inhibitorTimers } from "../../../src/overlay/minimapModel";
import { readStructure } from "../../../src/shared/game/structures";

describe("readStructure", () => {
  it.each([
    ["Turret_T2_R_03_A", { kind: "turret", team: 200, lane: "bot" }],
    ["Turret_T1_L_02_A", { kind: "turret", team: 100, lane: "top" }],
    ["Turret_T1_C_05_A", { kind: "turret", team: 100, lane: "mid" }],
    ["Turret_T2_C_03_A", { kind: "turret", team: 200, lane: "mid" }],
    // The nexus turrets and the side lanes' inhibitor turrets are "C" turrets too.
    ["Turret_T1_C_01_A", { kind: "turret", team: 100, lane: null }],
    ["Turret_T2_C_07_A", { kind: "turret", team: 200, lane: null }],
    ["Barracks_T1_C1", { kind: "inhibitor", team: 100, lane: "mid" }],
    ["Barracks_T2_L1", { kind: "inhibitor", team: 200, lane: "top" }],
    ["Barracks_T1_R1", { kind: "inhibitor", team: 100, lane: "bot" }],
    // The 2025 form: the team, and no lane.
    ["Turret_T200_L0_P2_528623213", { kind: "turret", team: 200, lane: null }],
    ["Turret_T100_L2_P1_1234", { kind: "turret", team: 100, lane: null }],
    ["Barracks_T200_L1_P1_99", { kind: "inhibitor", team: 200, lane: null }],
  ])("%s", (name, structure) => {
    expect(readStructure(name)).toEqual(structure);
  });

  it.each([
    "Barracks_T3_X1",
    "Barracks_T1_C2",
    "Turret_T3_L_03_A",
    "Turret_T1_X_03_A",
    "Turret_T300_L0_P2_1",
    "Turret_T1_",
    "XTurret_T1_L_03_A",
    "Turret_T1_L_03_A_extra",
    "Barracks_T1_C1 ",
    "",
    "barracks_t1_c1",
  ])("%j is not read", (name) => {
    expect(readStructure(name)).toBeNull();
  });

  it.each([null, 5, {}, undefined])("%j is no name", (name) => {
    expect(readStructure(name)).toBeNull();
  });
});

describe("inhibitor timers by structure name", () => {
  const kill = (name: string) => ({ EventName: "InhibKilled", EventTime: 600, InhibKilled: name });

  it.each<[string, number, string[]]>([
    ["Barracks_T2_C1", 100, ["mm-timer inhib enemy"]],
    ["Barracks_T2_C1", 200, ["mm-timer inhib ally"]],
    ["Barracks_T1_L1", 100, ["mm-timer inhib ally"]],
    // No lane can be read from the 2025 form: no timer rather than one on a guessed side.
    ["Barracks_T200_L1_P1_99", 100, []],
    ["Turret_T2_C_03_A", 100, []],
    ["Barracks_T3_C1", 100, []],
  ])("%s seen by team %i", (name, myTeam, classes) => {
    expect(inhibitorTimers([kill(name)], 650, myTeam as 100 | 200).map((l) => l.classes)).toEqual(
      classes,
    );
  });

  it("stands each inhibitor on its own team's side of the map", () => {
    expect(inhibitorSpot("Barracks_T1_C1")?.at).toEqual([3203, 3208]);
    expect(inhibitorSpot("Barracks_T2_R1")?.at).toEqual([13604, 11316]);
  });
});
