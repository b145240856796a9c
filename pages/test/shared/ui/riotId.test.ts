import { describe, expect, it } from "vitest";
import { joinRiotId, parseRiotId, riotIdOf, sameRiotId } from "../../../src/shared/ui/riotId";

describe("parseRiotId", () => {
  it.each([
    ["  Fox Fire #  EUW ", { name: "Fox Fire", tag: "EUW" }],
    ["a#b#c", { name: "a", tag: "b" }],
    ["NoTag", null],
    ["#EUW", null],
    ["Name#", null],
    ["Name#   ", null],
  ])("parses %j", (text, player) => {
    expect(parseRiotId(text)).toEqual(player);
  });
});

describe("joinRiotId and riotIdOf", () => {
  it.each<[string, unknown, unknown, string | null]>([
    ["both parts", "Faker", "KR1", "Faker#KR1"],
    ["no tag line", "Faker", "", null],
    ["no game name", "", "KR1", null],
    ["a part that is not text", "Faker", 1, null],
    ["a missing part", undefined, "KR1", null],
  ])("%s", (_, gameName, tagLine, expected) => {
    expect(joinRiotId(gameName, tagLine)).toBe(expected);
    expect(riotIdOf({ gameName, tagLine })).toBe(expected);
  });
});

describe("sameRiotId", () => {
  it.each([
    ["Faker#KR1", "faker#kr1", true],
    ["Faker#KR1", "Faker#KR2", false],
    ["Faker#KR1", "Faker", false],
  ])("%s and %s: %s", (a, b, same) => {
    expect(sameRiotId(a, b)).toBe(same);
  });
});
