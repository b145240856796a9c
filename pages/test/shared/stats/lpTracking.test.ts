import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  appendLpHistory,
  loadLpHistory,
  lpHistoryKey,
  lpLabel,
  lpValue,
  type LpEntry,
} from "../../../src/shared/stats/lpTracking";

const rank = (tier: string, division: string, lp: number, at = 1): LpEntry => ({
  at,
  tier,
  division,
  lp,
});

describe("lpValue", () => {
  it.each<[string, unknown, number | null]>([
    ["Iron IV 0", rank("IRON", "IV", 0), 0],
    ["Gold II 45", rank("GOLD", "II", 45), 1445],
    ["Diamond I 99", rank("DIAMOND", "I", 99), 2799],
    ["Gold II 100 is Gold I 0", rank("GOLD", "II", 100), 1500],
    ["Gold I 0", rank("GOLD", "I", 0), 1500],
    ["LP above 100 in a divided tier is capped", rank("SILVER", "III", 250), 1000],
    ["Master 120", rank("MASTER", "NA", 120), 2920],
    ["Challenger has no cap", rank("CHALLENGER", "NA", 1500), 4300],
    ["Grandmaster counts like Master", rank("GRANDMASTER", "", 400), 3200],
    ["NONE", rank("NONE", "NA", 0), null],
    ["an empty tier", rank("", "", 0), null],
    ["a division outside the four", rank("GOLD", "V", 10), null],
    ["null", null, null],
    ["a number", 7, null],
    ["a text lp", { at: 1, tier: "GOLD", division: "II", lp: "45" }, null],
    ["a missing division", { at: 1, tier: "GOLD", lp: 45 }, null],
    ["a non-finite lp", rank("MASTER", "NA", Number.POSITIVE_INFINITY), null],
  ])("%s", (_name, entry, want) => {
    expect(lpValue(entry)).toBe(want);
  });
});

describe("lpLabel", () => {
  it.each([
    [0, "Iron IV"],
    [1445, "Gold II"],
    [1300, "Gold III"],
    [2799, "Diamond I"],
    [2800, "Master"],
    [4300, "Master"],
    [-100, "Iron IV"],
  ])("%s reads %s", (value, want) => {
    expect(lpLabel(value)).toBe(want);
  });
});

describe("the stored history", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });
  const stored = () => JSON.parse(localStorage.getItem(lpHistoryKey) ?? "null");
  const offer = (...entries: LpEntry[]) => entries.map((e) => appendLpHistory(e)).at(-1);

  it("stores a rank once however often it is offered, and again after a change", () => {
    offer(
      rank("GOLD", "II", 45, 1),
      rank("GOLD", "II", 45, 2),
      rank("GOLD", "II", 63, 3),
      rank("GOLD", "II", 45, 4),
    );
    expect(stored()).toEqual([
      rank("GOLD", "II", 45, 1),
      rank("GOLD", "II", 63, 3),
      rank("GOLD", "II", 45, 4),
    ]);
  });

  it("writes the keys in their order", () => {
    appendLpHistory({ lp: 10, division: "IV", tier: "IRON", at: 5 } as LpEntry);
    expect(localStorage.getItem(lpHistoryKey)).toBe(
      '[{"at":5,"tier":"IRON","division":"IV","lp":10}]',
    );
  });

  it.each([
    ["NONE", rank("NONE", "NA", 0)],
    ["an empty tier", rank("", "", 0)],
  ])("stores nothing for %s", (_name, entry) => {
    expect(appendLpHistory(entry)).toEqual([]);
    expect(localStorage.getItem(lpHistoryKey)).toBeNull();
  });

  it("keeps the newest 300 entries", () => {
    const full = Array.from({ length: 300 }, (_, i) => rank("SILVER", "I", i % 100, i));
    localStorage.setItem(lpHistoryKey, JSON.stringify(full));
    const after = appendLpHistory(rank("GOLD", "IV", 0, 300));
    expect(after).toHaveLength(300);
    expect(after[0].at).toBe(1);
    expect(after[299].at).toBe(300);
    expect(stored()).toEqual(after);
  });

  it("passes over damaged entries in the repeat check and keeps them", () => {
    const damaged = [rank("GOLD", "II", 45), null, { tier: 3 }, "x"];
    localStorage.setItem(lpHistoryKey, JSON.stringify(damaged));
    expect(appendLpHistory(rank("GOLD", "II", 45, 9))).toEqual(damaged);
    expect(appendLpHistory(rank("GOLD", "II", 50, 9))).toEqual([
      ...damaged,
      rank("GOLD", "II", 50, 9),
    ]);
  });

  it("compares a last entry that is damaged without failing", () => {
    localStorage.setItem(lpHistoryKey, JSON.stringify([null]));
    expect(appendLpHistory(rank("GOLD", "II", 45))).toEqual([null, rank("GOLD", "II", 45)]);
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["JSON that is not an array", '{"at":1}'],
    ["JSON null", "null"],
  ])("heals %s: the next rank replaces it with a list of one", (_name, text) => {
    localStorage.setItem(lpHistoryKey, text);
    expect(loadLpHistory()).toEqual([]);
    expect(appendLpHistory(rank("GOLD", "II", 45))).toEqual([rank("GOLD", "II", 45)]);
    expect(JSON.parse(localStorage.getItem(lpHistoryKey)!)).toEqual([rank("GOLD", "II", 45)]);
    // Tracking goes on from there.
    appendLpHistory(rank("GOLD", "II", 60));
    expect(loadLpHistory()).toEqual([rank("GOLD", "II", 45), rank("GOLD", "II", 60)]);
  });

  it("reads only the last 300 entries of a longer stored list", () => {
    const long = Array.from({ length: 5000 }, (_, i) => rank("GOLD", "II", i % 100));
    localStorage.setItem(lpHistoryKey, JSON.stringify(long));
    expect(loadLpHistory()).toEqual(long.slice(-300));
  });

  it("gives an absurd LP no value", () => {
    expect(lpValue(rank("MASTER", "", 1e300))).toBeNull();
    expect(lpValue(rank("MASTER", "", 1e6))).toBe(2800 + 1e6);
  });

  it("never writes when the storage cannot be read", () => {
    const getItem = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    expect(loadLpHistory()).toEqual([]);
    expect(appendLpHistory(rank("GOLD", "II", 45))).toEqual([rank("GOLD", "II", 45)]);
    expect(setItem).not.toHaveBeenCalled();
    getItem.mockRestore();
  });

  it("returns the new entry when the write fails", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    expect(appendLpHistory(rank("GOLD", "II", 45))).toEqual([rank("GOLD", "II", 45)]);
  });

  it("starts empty without a stored history", () => {
    expect(loadLpHistory()).toEqual([]);
  });
});
