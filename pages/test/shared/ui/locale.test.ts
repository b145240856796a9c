import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Local times, as the pages show them.
const at = (month: number, day: number, hour: number, minute: number) =>
  new Date(2026, month - 1, day, hour, minute).getTime();

describe("dates and times on a machine with a German locale", () => {
  // The web view takes its default locale from the machine; there "Dec 18" would read
  // "18. Dez." inside an English sentence. The texts are English whatever the default.
  const RealDateTimeFormat = Intl.DateTimeFormat;
  const real = {
    toLocaleDateString: Date.prototype.toLocaleDateString,
    toLocaleTimeString: Date.prototype.toLocaleTimeString,
    toLocaleString: Date.prototype.toLocaleString,
  };

  beforeEach(() => {
    vi.resetModules();
    const german = function (locales?: string | string[], options?: Intl.DateTimeFormatOptions) {
      return new RealDateTimeFormat(locales ?? "de-DE", options);
    } as unknown as typeof Intl.DateTimeFormat;
    vi.stubGlobal("Intl", { ...Intl, NumberFormat: Intl.NumberFormat, DateTimeFormat: german });
    for (const name of Object.keys(real) as (keyof typeof real)[]) {
      Date.prototype[name] = function (this: Date, locales?: string | string[], options?: object) {
        return real[name].call(this, locales ?? "de-DE", options);
      };
    }
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    Object.assign(Date.prototype, real);
  });

  it.each([
    [at(12, 18, 2, 1), "Dec 18", "02:01"],
    [at(3, 5, 14, 30), "Mar 5", "14:30"],
    [at(1, 1, 0, 0), "Jan 1", "00:00"],
    [at(7, 31, 23, 59), "Jul 31", "23:59"],
  ])("%d reads %s, %s", async (moment, date, time) => {
    const { formatShortDate, formatTimeOfDay } = await import("../../../src/shared/ui/locale");
    expect(formatShortDate(moment)).toBe(date);
    expect(formatTimeOfDay(moment)).toBe(time);
  });

  it("writes the LP chart's axis in English", async () => {
    const { axisDates } = await import("../../../src/profile/lpGraphModel");
    expect(axisDates(at(12, 18, 2, 1), at(12, 18, 3, 40))).toEqual(["Dec 18, 02:01", "03:40"]);
    expect(axisDates(at(12, 1, 2, 1), at(12, 18, 3, 40))).toEqual(["Dec 1", "Dec 18"]);
  });

  it.each([[Number.NaN], [Infinity], [8.64e15 + 1], ["1766023260000"], [null], [undefined]])(
    "%s is no time and reads empty",
    async (moment) => {
      const { formatShortDate, formatTimeOfDay } = await import("../../../src/shared/ui/locale");
      expect(formatShortDate(moment)).toBe("");
      expect(formatTimeOfDay(moment)).toBe("");
    },
  );
});
