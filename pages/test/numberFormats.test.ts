import { describe, expect, it } from "vitest";
import {
  formatCount,
  formatPercentHalfUp,
  formatPercentMathRound,
} from "../src/shared/numberFormats";

describe("the two whole-percent roundings", () => {
  // [fraction, decimal halves up, Math.round of the binary product]
  const cases: [number, string, string][] = [
    [0.565, "57%", "56%"],
    [0.545, "55%", "55%"],
    [0.724, "72%", "72%"],
    [0.005, "1%", "1%"],
    [0.0049, "0%", "0%"],
    [1, "100%", "100%"],
  ];
  it.each(cases)("%d reads %s half up and %s by Math.round", (fraction, halfUp, mathRound) => {
    expect(formatPercentHalfUp(fraction)).toBe(halfUp);
    expect(formatPercentMathRound(fraction)).toBe(mathRound);
  });
});

describe("formatCount", () => {
  it.each([
    [12435, "12,435"],
    [999.6, "1,000"],
    [-1234.4, "-1,234"],
    [0, "0"],
  ])("%d reads %s", (value, text) => {
    expect(formatCount(value)).toBe(text);
  });
});
