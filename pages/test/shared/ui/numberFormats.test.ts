import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  formatCount,
  formatPercentHalfUp,
  formatPercentMathRound,
  formatPoints,
  formatSignedNumber,
  formatThousands,
} from "../../../src/shared/ui/numberFormats";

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

describe("formatSignedNumber", () => {
  it.each([
    [5, "+5"],
    [6.5, "+6.5"],
    [-7, "-7"],
    [0, "0"],
    [-0, "0"],
    [2 / 3, "+0.667"],
    [Number.NaN, "–"],
    [2e9, "–"],
  ])("%d reads %s", (value, text) => {
    expect(formatSignedNumber(value)).toBe(text);
  });

  it.each([
    [20 / 3, "+6.7"],
    [-20 / 3, "-6.7"],
    [12345.66, "+12,345.7"],
    [5, "+5"],
    [0.04, "0"],
    [-0.04, "0"],
  ])("%d to one decimal reads %s", (value, text) => {
    expect(formatSignedNumber(value, 1)).toBe(text);
  });
});

describe("formatPoints", () => {
  it.each([
    [999, "999"],
    [1_000, "1k"],
    [45_678, "46k"],
    [999_999, "1000k"],
    [1_000_000, "1.0M"],
    [1_234_567, "1.2M"],
  ])("%s reads %s", (points, want) => {
    expect(formatPoints(points)).toBe(want);
  });
});

describe("formatThousands", () => {
  it.each([
    [999, "999"],
    [1000, "1.0k"],
    [12_345, "12.3k"],
    [-1500, "-1.5k"],
    [-999, "-999"],
    [0, "0"],
    [12.345, "12.35"],
    [Number.POSITIVE_INFINITY, "–"],
    [2e9, "–"],
  ])("%d reads %s", (value, text) => {
    expect(formatThousands(value)).toBe(text);
  });
});

describe("counts on a machine whose locale groups no digits (C or POSIX)", () => {
  // The web view takes its default locale from the machine: under C it groups nothing, and other
  // locales group with other marks. The texts are English whatever the default.
  const RealNumberFormat = Intl.NumberFormat;
  const realToLocaleString = Number.prototype.toLocaleString;

  beforeEach(() => {
    vi.resetModules();
    const cLocale = function (locales?: string | string[], options?: Intl.NumberFormatOptions) {
      return locales === undefined
        ? new RealNumberFormat("de-DE", { ...options, useGrouping: false })
        : new RealNumberFormat(locales, options);
    } as unknown as typeof Intl.NumberFormat;
    // Intl's members are not enumerable: the spread alone would leave out the date formats.
    vi.stubGlobal("Intl", { ...Intl, DateTimeFormat: Intl.DateTimeFormat, NumberFormat: cLocale });
    Number.prototype.toLocaleString = function (this: number, locales?: string | string[]) {
      return locales === undefined ? String(this) : realToLocaleString.call(this, locales);
    };
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    Number.prototype.toLocaleString = realToLocaleString;
  });

  it.each([
    ["formatCount", 14175, "14,175"],
    ["formatCount", 25766.4, "25,766"],
    ["formatCountOf", 25766, "25,766 games"],
    ["formatSignedNumber", 14300, "+14,300"],
    ["formatSignedNumber", -1234.5, "-1,234.5"],
  ] as const)("%s(%d) reads %s", async (name, value, text) => {
    const formats = await import("../../../src/shared/ui/numberFormats");
    const shown =
      name === "formatCountOf" ? formats.formatCountOf(value, "game") : formats[name](value);
    expect(shown).toBe(text);
  });
});
