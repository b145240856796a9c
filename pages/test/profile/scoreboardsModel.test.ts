import { describe, expect, it } from "vitest";
import { objectivesText, rankAmong } from "../../src/profile/scoreboardsModel";

describe("rankAmong", () => {
  it.each([
    [90, [90, 90, 80, 70], 1],
    [80, [90, 90, 80, 70], 3],
    [70, [90, 90, 80, 70], 4],
    [5, [5], 1],
  ])("%s among %j ranks %s", (value, values, want) => {
    expect(rankAmong(value, values)).toBe(want);
  });
});

describe("objectivesText", () => {
  it.each([
    [
      { towers: 1, dragons: 1, barons: 1, grubs: 1, inhibitors: 1 },
      "1 tower · 1 dragon · 1 Baron · 1 grub · 1 inhib",
    ],
    [
      { towers: 0, dragons: 2, barons: 0, grubs: 0, inhibitors: 3 },
      "0 towers · 2 dragons · 0 Barons · 0 grubs · 3 inhibs",
    ],
  ])("names one objective in the singular: %o", (objectives, text) => {
    expect(objectivesText(objectives)).toBe(text);
  });
});
