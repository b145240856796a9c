import { describe, expect, it } from "vitest";
import {
  foldMore,
  foldPanel,
  foldSteps,
  isFolded,
  unfolded,
  type FoldStep,
  type PanelMeasure,
} from "../../src/advisor/panelFold";

// A full panel of 760 px: three alerts, the notice, every row and four options.
const full: PanelMeasure = {
  height: 760,
  savings: {
    alertsToOne: 60,
    notice: 40,
    tags: 30,
    game: 24,
    skills: 42,
    champion: 46,
    vs: 48,
    alerts: 38,
    card: 70,
  },
  rows: [0, 52, 52, 52],
};

const folded = (steps: number) => foldSteps.slice(0, steps);
const without = (step: FoldStep) => foldSteps.filter((s) => s !== step);

describe("foldPanel", () => {
  it.each<[string, PanelMeasure, number, FoldStep[], number | null]>([
    ["a panel that fits folds nothing", full, 760, [], null],
    ["one pixel over folds the alerts to one", full, 759, ["alertsToOne"], null],
    ["the alerts and the notice", full, 660, ["alertsToOne", "notice"], null],
    // 760 - 588: three alerts at 1080p cost the tags and the skill row, never an option; the
    // skill row freed 18 px more than needed, enough to give the gold row back.
    ["the room at 1080p", full, 588, ["alertsToOne", "notice", "tags", "skills"], null],
    ["every step before an option goes", full, 760 - 398, folded(9), null],
    // The option freed 51 px more than needed: the last alert comes back.
    ["then the last option", full, 760 - 399, without("alerts"), 3],
    ["down to the first option", full, 100, folded(9), 1],
    [
      "steps with nothing to fold are passed over",
      { height: 500, savings: { tags: 30 }, rows: [0, 50] },
      470,
      folded(3),
      null,
    ],
    [
      "no options: the steps alone",
      { height: 500, savings: { card: 70 }, rows: [] },
      10,
      folded(9),
      null,
    ],
  ])("%s", (_name, measure, room, steps, options) => {
    const fold = foldPanel(measure, room);
    expect(foldSteps.filter((step) => isFolded(fold, step))).toEqual(steps);
    expect(fold.options).toBe(options);
  });
});

describe("foldMore", () => {
  it("takes each step in order, then one option at a time down to one, then stops", () => {
    const seen: string[] = [];
    for (let fold: typeof unfolded | null = unfolded; fold; fold = foldMore(fold, 3)) {
      seen.push(`${fold.folded.length}/${fold.options ?? "all"}`);
    }
    const steps = Array.from({ length: foldSteps.length + 1 }, (_, i) => `${i}/all`);
    expect(seen).toEqual([...steps, "9/2", "9/1"]);
  });
});
