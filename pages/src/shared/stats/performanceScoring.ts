// Scores of a game from 0 to 100 against the per-minute averages of players on the same
// champion, position and queue: 50 is exactly average, 100 twice the average or better.
import { roundHalfUp } from "../ui/numberFormats";
import { finiteNumber } from "./statsApi";
import type { Benchmarks } from "./statsTypes";

/** What is scored of one game; a GameRecord serves as one. */
export interface PerformanceLine {
  durationMin: number;
  cs: number;
  visionScore: number;
  damage: number;
  kills: number;
  deaths: number;
  assists: number;
}

export interface PerformanceArea {
  key: string;
  label: string;
  /** 0..100. */
  score: number;
}

export interface PerformanceScore {
  /** 0..100. */
  overall: number;
  /** Always farming, vision, damage, fighting, survival, in that order. */
  areas: PerformanceArea[];
}

export type ScoreGrade = "great" | "ok" | "low";

/** Below this many CS a minute a role does not farm, and its farming leaves the overall out. */
const farmingRoleCs = 2;

/** A ratio against an average scores ratio x 50, within 0..100, rounded halves up. */
export function areaScore(ratio: number): number {
  return roundHalfUp(Math.min(100, Math.max(0, Number.isNaN(ratio) ? 50 : ratio * 50)));
}

/** a / b, or 1 (an average score) when b is 0 or less. */
const ratio = (a: number, b: number): number => (b > 0 ? a / b : 1);

export function performanceScore(line: PerformanceLine, benchmarks: Benchmarks): PerformanceScore {
  const minutes = Math.max(1, finiteNumber(line.durationMin));
  const perMin = (value: number) => finiteNumber(value) / minutes;
  const bench = {
    cs: finiteNumber(benchmarks.cs),
    vision: finiteNumber(benchmarks.vision),
    damage: finiteNumber(benchmarks.damage),
    takedowns: finiteNumber(benchmarks.takedowns),
    deaths: finiteNumber(benchmarks.deaths),
  };
  const deaths = perMin(line.deaths);
  const areas: PerformanceArea[] = [
    { key: "farming", label: "Farming", score: areaScore(ratio(perMin(line.cs), bench.cs)) },
    {
      key: "vision",
      label: "Vision",
      score: areaScore(ratio(perMin(line.visionScore), bench.vision)),
    },
    { key: "damage", label: "Damage", score: areaScore(ratio(perMin(line.damage), bench.damage)) },
    {
      key: "fighting",
      label: "Fighting",
      score: areaScore(ratio(perMin(line.kills) + perMin(line.assists), bench.takedowns)),
    },
    {
      key: "survival",
      label: "Survival",
      score: finiteNumber(line.deaths) <= 0 ? 100 : areaScore(ratio(bench.deaths, deaths)),
    },
  ];
  const counted = bench.cs < farmingRoleCs ? areas.slice(1) : areas;
  const overall = roundHalfUp(counted.reduce((n, a) => n + a.score, 0) / counted.length);
  return { overall, areas };
}

export function scoreGrade(score: number): ScoreGrade {
  if (score >= 65) return "great";
  if (score >= 45) return "ok";
  return "low";
}

/** The mean of scores as a whole score, halves upward. */
export const mean = (values: number[]): number =>
  roundHalfUp(values.reduce((n, v) => n + v, 0) / values.length);

/** Areas averaged over the scores, in the order of the first score's areas. */
export function averageAreas(scores: PerformanceScore[]): PerformanceArea[] {
  return scores[0].areas.map((area) => ({
    ...area,
    score: mean(scores.map((s) => s.areas.find((a) => a.key === area.key)?.score ?? 0)),
  }));
}
