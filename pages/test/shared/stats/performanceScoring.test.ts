import { describe, expect, it } from "vitest";
import {
  areaScore,
  performanceScore,
  scoreGrade,
  type PerformanceLine,
} from "../../../src/shared/stats/performanceScoring";
import type { Benchmarks } from "../../../src/shared/stats/statsTypes";

// Ten minutes exactly on these averages score 50 everywhere.
const bench: Benchmarks = {
  cs: 7,
  vision: 1,
  damage: 600,
  takedowns: 1,
  deaths: 0.5,
  scope: "champion",
};
const average: PerformanceLine = {
  durationMin: 10,
  cs: 70,
  visionScore: 10,
  damage: 6000,
  kills: 6,
  assists: 4,
  deaths: 5,
};

const scoresOf = (line: Partial<PerformanceLine>, b: Partial<Benchmarks> = {}) => {
  const s = performanceScore({ ...average, ...line }, { ...bench, ...b } as Benchmarks);
  return [s.overall, ...s.areas.map((a) => a.score)];
};

describe("performanceScore", () => {
  const cases: Array<{
    name: string;
    line?: Partial<PerformanceLine>;
    bench?: Partial<Benchmarks> | Record<string, unknown>;
    // overall, farming, vision, damage, fighting, survival
    want: number[];
  }> = [
    { name: "on the average everywhere", want: [50, 50, 50, 50, 50, 50] },
    {
      name: "twice the average or more caps at 100",
      line: { cs: 140, visionScore: 40 },
      want: [70, 100, 100, 50, 50, 50],
    },
    { name: "a figure of 0 scores 0", line: { cs: 0, damage: 0 }, want: [30, 0, 50, 0, 50, 50] },
    {
      name: "no deaths is 100 in survival whatever the average",
      line: { deaths: 0 },
      bench: { deaths: 9 },
      want: [60, 50, 50, 50, 50, 100],
    },
    {
      name: "an average of 0 deaths with a death is 0 in survival",
      bench: { deaths: 0 },
      want: [40, 50, 50, 50, 50, 0],
    },
    {
      name: "twice the deaths halves survival",
      line: { deaths: 10 },
      want: [45, 50, 50, 50, 50, 25],
    },
    {
      name: "averages of 0 or below score those areas 50",
      line: { cs: 500, visionScore: 0, damage: 99999, kills: 0, assists: 0 },
      bench: { cs: 0, vision: -1, damage: 0, takedowns: 0 },
      want: [50, 50, 50, 50, 50, 50],
    },
    {
      name: "a role that does not farm leaves farming out of the overall but shows it",
      line: { cs: 0 },
      bench: { cs: 1.2 },
      want: [50, 0, 50, 50, 50, 50],
    },
    {
      name: "exactly 2 CS a minute is a farming role",
      line: { cs: 0 },
      bench: { cs: 2 },
      want: [40, 0, 50, 50, 50, 50],
    },
    {
      name: "a game under a minute is scored as one minute",
      line: {
        durationMin: 0.25,
        cs: 7,
        visionScore: 1,
        damage: 600,
        kills: 1,
        assists: 0,
        deaths: 1,
      },
      bench: { deaths: 1 },
      want: [50, 50, 50, 50, 50, 50],
    },
    {
      // A missing cs is below 2: farming leaves the overall, which runs over four areas.
      name: "missing or non-finite averages count as 0, so no score is NaN",
      bench: { cs: undefined, vision: "1", damage: Number.NaN, takedowns: Infinity, deaths: null },
      want: [38, 50, 50, 50, 50, 0],
    },
    { name: "halves round up", line: { cs: 71 }, want: [50, 51, 50, 50, 50, 50] },
  ];
  it.each(cases)("$name", ({ line = {}, bench: b = {}, want }) => {
    const got = scoresOf(line, b as Partial<Benchmarks>);
    expect(got).toEqual(want);
    expect(got.every(Number.isInteger)).toBe(true);
  });

  it("names the five areas in their order", () => {
    const { areas } = performanceScore(average, bench);
    expect(areas.map((a) => [a.key, a.label])).toEqual([
      ["farming", "Farming"],
      ["vision", "Vision"],
      ["damage", "Damage"],
      ["fighting", "Fighting"],
      ["survival", "Survival"],
    ]);
  });
});

describe("areaScore", () => {
  it.each([
    [1, 50],
    [0.01, 1],
    [0.99, 50],
    [-3, 0],
    [2.5, 100],
  ])("ratio %s scores %s", (ratio, want) => {
    expect(areaScore(ratio)).toBe(want);
  });
});

describe("scoreGrade", () => {
  it.each([
    [100, "great"],
    [65, "great"],
    [64, "ok"],
    [45, "ok"],
    [44, "low"],
    [0, "low"],
  ])("%s is %s", (score, want) => {
    expect(scoreGrade(score)).toBe(want);
  });
});
