import { describe, expect, it } from "vitest";
import {
  failureMessage,
  idOrZero,
  isId,
  isRecord,
  isSomeText,
  isText,
  listOf,
  ownEntry,
  recordsOf,
  textOf,
  thrownText,
} from "../../../src/shared/basics/records";

/** A value whose conversion to text throws, as an object without a prototype does. */
const noText = Object.create(null) as object;
const throwsOnText = {
  toString() {
    throw new Error("no text");
  },
};

describe("isRecord", () => {
  it.each<[string, unknown, boolean]>([
    ["an object", { a: 1 }, true],
    ["an object without a prototype", noText, true],
    ["a list", [], false],
    ["null", null, false],
    ["text", "{}", false],
    ["a number", 5, false],
  ])("%s: %s", (_name, value, want) => {
    expect(isRecord(value)).toBe(want);
  });
});

describe("textOf", () => {
  it.each<[string, unknown, string]>([
    ["text", "Ahri", "Ahri"],
    ["empty text", "", ""],
    ["a whole number", 3157, ""],
    ["null", null, ""],
    ["a list of text", ["Ahri"], ""],
    ["an object", { name: "Ahri" }, ""],
  ])("%s reads %j", (_name, value, want) => {
    expect(textOf(value)).toBe(want);
  });
});

describe("isText and isSomeText", () => {
  it.each<[string, unknown, boolean, boolean]>([
    ["text", "Ahri", true, true],
    ["empty text", "", true, false],
    ["a blank", " ", true, true],
    ["a number", 5, false, false],
    ["null", null, false, false],
    ["a text object", new String("Ahri"), false, false],
  ])("%s", (_name, value, text, someText) => {
    expect(isText(value)).toBe(text);
    expect(isSomeText(value)).toBe(someText);
  });
});

describe("listOf", () => {
  const row = { opponentId: 238 };
  it.each<[string, unknown, unknown[]]>([
    ["a list", [1, 2, 3], [1, 2, 3]],
    ["a list with holes", [null, row, undefined, row], [row, row]],
    ["falsy entries that are values", [0, "", false, Number.NaN], [0, "", false, Number.NaN]],
    ["an empty list", [], []],
    ["null", null, []],
    ["undefined", undefined, []],
    ["an object", { 0: row, length: 1 }, []],
    ["text", "abc", []],
  ])("%s reads %j", (_name, value, want) => {
    expect(listOf(value)).toEqual(want);
  });

  it("gives a new list and leaves the one read as it was", () => {
    const given = [1, null, 2];
    const read = listOf(given);
    read.push(3);
    expect(given).toEqual([1, null, 2]);
  });
});

describe("recordsOf", () => {
  const ahri = { championId: 103 };
  it.each<[string, unknown, unknown[]]>([
    ["a list of records", [ahri, {}], [ahri, {}]],
    ["a list with holes, lists and values", [null, ahri, [ahri], 5, "x", undefined], [ahri]],
    ["null", null, []],
    ["a record", ahri, []],
  ])("%s reads %j", (_name, value, want) => {
    expect(recordsOf(value)).toEqual(want);
  });
});

describe("ownEntry", () => {
  const names: Readonly<Record<string, string>> = { top: "top lane", 420: "Ranked Solo" };
  it.each<[string, unknown, string | undefined]>([
    ["a key the table holds", "top", "top lane"],
    ["a number for a key the table holds", 420, "Ranked Solo"],
    ["its digits as text", "420", "Ranked Solo"],
    ["a key it lacks", "mid", undefined],
    ["a name of the object prototype", "constructor", undefined],
    ["the prototype's own name", "__proto__", undefined],
    ["a name of every object", "toString", undefined],
    ["null", null, undefined],
    ["a list holding the key", ["top"], undefined],
  ])("%s: %j", (_name, key, want) => {
    expect(ownEntry(names, key)).toBe(want);
  });
});

describe("isId and idOrZero", () => {
  it.each<[string, unknown, boolean]>([
    ["a champion's key", 103, true],
    ["1", 1, true],
    ["the largest safe integer", Number.MAX_SAFE_INTEGER, true],
    ["0", 0, false],
    ["a negative number", -1, false],
    ["a fraction", 103.5, false],
    ["beyond the safe integers", 2 ** 53, false],
    ["infinity", Infinity, false],
    ["NaN", Number.NaN, false],
    ["digits as text", "103", false],
    ["null", null, false],
  ])("%s: %s", (_name, value, want) => {
    expect(isId(value)).toBe(want);
    expect(idOrZero(value)).toBe(want ? value : 0);
  });
});

describe("the texts of a thrown value", () => {
  it.each<[string, unknown, string, string]>([
    ["an error", new Error("timed out"), "Error: timed out", "timed out"],
    [
      "an error of a kind",
      new TypeError("Failed to fetch"),
      "TypeError: Failed to fetch",
      "Failed to fetch",
    ],
    ["text, as the host rejects", "500 Internal: boom", "500 Internal: boom", "500 Internal: boom"],
    ["a number", 404, "404", "404"],
    ["undefined", undefined, "undefined", "undefined"],
    ["null", null, "null", "null"],
    ["an object", { code: 1 }, "[object Object]", "[object Object]"],
    ["an object without a prototype", noText, "[object Object]", "[object Object]"],
    ["an object whose text throws", throwsOnText, "[object Object]", "[object Object]"],
  ])("%s", (_name, thrown, whole, message) => {
    expect(thrownText(thrown)).toBe(whole);
    expect(failureMessage(thrown)).toBe(message);
  });

  it("reads an error whose message is no text without throwing", () => {
    const error = new Error("x");
    (error as { message: unknown }).message = noText;
    expect(failureMessage(error)).toBe("[object Object]");
  });
});
