// The team and lane of a turret or inhibitor, read from the structure name the game's events give.
//
// Two forms are known. Until 2025: "Turret_T2_R_03_A" and "Barracks_T1_C1", where T1 is the blue
// side (team 100), T2 the red side, and L, C and R the top, middle and bottom lanes (C also
// names the nexus turrets and the two side lanes' inhibitor turrets, so a "C" turret has a lane
// only for the middle lane's three, 03 to 05). Since 2025: "Turret_T200_L0_P2_528623213", whose
// T100 or T200 is the team; which lane its "L0", "L1" or "L2" names is not known for certain, so
// that form gives the team and no lane. A name of neither form is not read at all.

export type StructureKind = "turret" | "inhibitor";
export type StructureLane = "top" | "mid" | "bot";

export interface Structure {
  kind: StructureKind;
  team: 100 | 200;
  /** null where the name does not tell the lane for certain. */
  lane: StructureLane | null;
}

const laneLetters: Readonly<Record<string, StructureLane>> = { L: "top", C: "mid", R: "bot" };
const oldTeams: Readonly<Record<string, 100 | 200>> = { "1": 100, "2": 200 };

const oldTurret = /^Turret_T([12])_([LCR])_(\d{2})_[A-Z]$/;
const oldInhibitor = /^Barracks_T([12])_([LCR])1$/;
const newForm = /^(Turret|Barracks)_T(100|200)_\w+$/;

/** The structure a name gives, or null when the name is of no known form. */
export function readStructure(name: unknown): Structure | null {
  if (typeof name !== "string") return null;
  const turret = oldTurret.exec(name);
  if (turret) {
    const [, team, letter, number] = turret;
    const inLane = letter !== "C" || ["03", "04", "05"].includes(number);
    return { kind: "turret", team: oldTeams[team], lane: inLane ? laneLetters[letter] : null };
  }
  const inhibitor = oldInhibitor.exec(name);
  if (inhibitor) {
    const [, team, letter] = inhibitor;
    return { kind: "inhibitor", team: oldTeams[team], lane: laneLetters[letter] };
  }
  const recent = newForm.exec(name);
  if (recent) {
    const kind = recent[1] === "Turret" ? "turret" : "inhibitor";
    return { kind, team: recent[2] === "100" ? 100 : 200, lane: null };
  }
  return null;
}
