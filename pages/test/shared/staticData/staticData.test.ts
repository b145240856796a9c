import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { h, render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../../fakeHost";
import { gameDataDir } from "../../support/gameData";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

type StaticDataModule = typeof import("../../../src/shared/staticData/staticData");

// The real files of one game version.
const fixtureDir = gameDataDir();
const fixture = (file: string) => JSON.parse(readFileSync(resolve(fixtureDir, file), "utf8"));

/** The host's answer over the real files, as it hands it to every page. */
const hostAnswer = () => ({
  version: "15.22.1",
  items: fixture("item.json").data,
  champions: fixture("champion.json").data,
  runeStyles: fixture("runesReforged.json"),
  spells: fixture("summoner.json").data,
});

let sd: StaticDataModule;
let fake: FakeHost;
let cdn: string;

// A fresh module per test: the page's one load lives as long as the module. The fake host is
// fresh too, the one the fresh module calls.
beforeEach(async () => {
  vi.resetModules();
  sd = await import("../../../src/shared/staticData/staticData");
  const host: unknown = await import("../../../src/shared/host/host");
  fake = (host as typeof import("../../fakeHost")).fake;
  cdn = sd.cdnBaseUrl;
});

// Every component a test shows goes at its end: a page that still waited would answer the
// next test's signals. The storage is the windows' one, kept between tests.
const shown: HTMLElement[] = [];
const shownHost = () => {
  const host = document.createElement("div");
  shown.push(host);
  return host;
};

beforeEach(() => {
  localStorage.clear();
  fake.reset();
});

afterEach(() => {
  for (const host of shown.splice(0)) render(null, host);
});

const loads = () => fake.calls("static_data").length;
const versionsUrl = () => `${cdn}/api/versions.json`;
const offlineText = () => `no reply fetching ${versionsUrl()}: Couldn't connect to server`;

/** Answers the host's static data with `answer`, or fails with the host's text `error`. */
function serveHost(answer: unknown = hostAnswer(), error?: string) {
  fake.handle("static_data", () => {
    if (error !== undefined) throw error;
    return structuredClone(answer);
  });
}

describe("loadStaticData over the host's answer", () => {
  it("files every record of the real files", async () => {
    serveHost();
    const data = await sd.loadStaticData();
    expect(data.version).toBe("15.22.1");
    expect(data.items["3031"].name).toBe("Infinity Edge");
    expect(data.items["3031"].gold.total).toBeGreaterThan(0);
    expect(Object.keys(data.champions)).toHaveLength(171);
    expect(data.championsByKey.get(103)).toBe(data.champions.Ahri);
    expect(data.championsByKey.size).toBe(171);
    expect(data.runeStyles.map((s) => s.name)).toEqual([
      "Domination",
      "Inspiration",
      "Precision",
      "Resolve",
      "Sorcery",
    ]);
    expect(data.runes.size).toBe(61);
    expect(data.runes.get(8112)?.name).toBe("Electrocute");
    expect(data.spells.get(4)?.id).toBe("SummonerFlash");
    expect(data.spells.get(14)?.name).toBe("Ignite");
  });

  it("asks the host once for all its callers, and never the CDN itself", async () => {
    serveHost();
    const fetched = vi.fn(async () => new Response("{}"));
    vi.stubGlobal("fetch", fetched);
    try {
      const [a, b] = await Promise.all([sd.loadStaticData(), sd.loadStaticData()]);
      expect(a).toBe(b);
      expect(await sd.loadStaticData()).toBe(a);
      expect(loads()).toBe(1);
      expect(fetched).not.toHaveBeenCalled();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("files a record whose key is not a number under its id name only", async () => {
    const answer = hostAnswer();
    answer.champions.Odd = { ...answer.champions.Ahri, id: "Odd", key: "abc" };
    serveHost(answer);
    const data = await sd.loadStaticData();
    expect(data.champions.Odd.key).toBe("abc");
    expect(data.championsByKey.get(Number("abc"))).toBeUndefined();
    expect(data.championsByKey.size).toBe(171);
  });

  it("reads a rune style, slot or rune that is not one as holding no rune", async () => {
    const answer = hostAnswer();
    answer.runeStyles = [
      { id: 1, name: "Odd", icon: "" },
      { id: 2, slots: [{}, { runes: [null, { id: 8112, name: "Electrocute" }] }] },
    ];
    serveHost(answer);
    const data = await sd.loadStaticData();
    expect(data.runeStyles).toHaveLength(2);
    expect([...data.runes.keys()]).toEqual([8112]);
  });

  // An answer without the records the pages look things up in: a failed load, which the next
  // call tries afresh, never a record with a hole in it.
  it.each<[string, unknown]>([
    ["no answer at all", null],
    ["an answer without a version", { ...hostAnswer(), version: "" }],
    ["items that are a list", { ...hostAnswer(), items: [] }],
    ["rune styles that are no list", { ...hostAnswer(), runeStyles: {} }],
    ["no spells", { ...hostAnswer(), spells: undefined }],
  ])("fails on %s and loads afresh on the next call", async (_name, answer) => {
    serveHost(answer);
    const failure = await sd.loadStaticData().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(sd.CdnError);
    expect(sd.staticDataFailureText(failure)).toBe(
      "Riot's servers sent a reply that can't be read.",
    );
    serveHost();
    expect((await sd.loadStaticData()).items["3031"].name).toBe("Infinity Edge");
    expect(loads()).toBe(2);
  });
});

function Probe({ seen }: { seen: (state: { data: unknown; error: string | null }) => void }) {
  seen(sd.useStaticData());
  return null;
}

async function mount(count: number) {
  const states: { data: unknown; error: string | null }[][] = [];
  for (let i = 0; i < count; i++) {
    const host = shownHost();
    const mine: { data: unknown; error: string | null }[] = [];
    states.push(mine);
    await act(() => render(h(Probe, { seen: (s) => mine.push(s) }), host));
  }
  const latest = () => states.map((list) => list.at(-1)!);
  // Wait for the load to settle and every hook to render again.
  await vi.waitFor(() => {
    if (latest().some((s) => !s.data && !s.error)) throw new Error("still loading");
  });
  return latest();
}

describe("useStaticData", () => {
  it("starts with neither data nor error and gives two components one load", async () => {
    serveHost();
    const host = shownHost();
    const first: unknown[] = [];
    render(h(Probe, { seen: (s) => first.push(s) }), host);
    expect(first[0]).toEqual({ data: null, error: null });
    const [a, b] = await mount(2);
    expect(a.data).not.toBeNull();
    expect(b.data).toBe(a.data);
    expect(loads()).toBe(1);
  });

  it("gives every waiting component the failure, and a later one a fresh load", async () => {
    serveHost(undefined, `404 fetching ${cdn}/cdn/15.22.1/data/en_US/champion.json`);
    const states = await mount(2);
    for (const state of states) {
      expect(state.data).toBeNull();
      expect(state.error).toBe("Riot's servers answered with error 404.");
    }
    serveHost();
    const [later] = await mount(1);
    expect(later.error).toBeNull();
    expect(later.data).not.toBeNull();
    expect(loads()).toBe(2);
  });
});

describe("a failed load as the player reads it", () => {
  const unreadable = "Riot's servers sent a reply that can't be read.";
  // The host's error texts, as its load of the CDN's files words them.
  it.each<[string, () => string, string]>([
    ["no reply", offlineText, "no connection to Riot's servers. Check your internet connection."],
    [
      "an error status",
      () => `503 fetching ${versionsUrl()}`,
      "Riot's servers answered with error 503.",
    ],
    [
      "a reply that is not JSON",
      () => `unreadable reply fetching ${cdn}/cdn/15.22.1/data/en_US/item.json: syntax error`,
      unreadable,
    ],
    [
      "a file over the bound",
      () =>
        `unreadable reply fetching ${versionsUrl()}: error reading response body from ` +
        `${versionsUrl()}: the reply is longer than 8388608 bytes`,
      unreadable,
    ],
    ["a host that did not answer", () => "the host did not answer static_data: gone", unreadable],
  ])("%s", async (_name, error, text) => {
    serveHost(undefined, error());
    const [state] = await mount(1);
    expect(state).toEqual({ data: null, error: text });
  });
});

describe("useStaticData after a failed load", () => {
  afterEach(() => vi.useRealTimers());

  it("tries again after 5 s, then every 10 s, until it works, and then tells the other windows", async () => {
    vi.useFakeTimers();
    let online = false;
    const tries: number[] = [];
    const start = Date.now();
    fake.handle("static_data", () => {
      tries.push((Date.now() - start) / 1000);
      if (!online) throw offlineText();
      return hostAnswer();
    });
    const seen: { data: unknown; error: string | null }[] = [];
    const Retrying = () => {
      seen.push(sd.useStaticData());
      return null;
    };
    await act(() => render(h(Retrying, {}), shownHost()));
    // A second at a time, so the page renders between timers as it does live.
    const run = async (seconds: number) => {
      for (let i = 0; i <= seconds; i++) {
        await act(async () => {
          await vi.advanceTimersByTimeAsync(i < seconds ? 1000 : 0);
        });
      }
    };
    await run(0);
    expect(seen.at(-1)?.error).toMatch(/^no connection to Riot's servers/);
    await run(5 + 10 + 10 + 10 - 1);
    expect(localStorage.getItem(sd.staticDataTrySignal)).toBeNull();
    online = true;
    await run(1);
    expect(tries).toEqual([0, 5, 15, 25, 35]);
    expect(seen.at(-1)?.error).toBeNull();
    expect(seen.at(-1)?.data).not.toBeNull();
    // The recovery is a signal to the other windows' pages, which may still wait.
    expect(localStorage.getItem(sd.staticDataTrySignal)).not.toBeNull();
    await run(300);
    expect(tries).toHaveLength(5);
  });
});

describe("retryStaticData", () => {
  afterEach(() => vi.useRealTimers());

  it("tries at once in every component that waits after a failure, and then on its own", async () => {
    vi.useFakeTimers();
    let tries = 0;
    fake.handle("static_data", () => {
      tries += 1;
      throw offlineText();
    });
    const seen: { data: unknown; error: string | null }[] = [];
    const Retrying = () => {
      seen.push(sd.useStaticData());
      return null;
    };
    await act(() => render(h(Retrying, {}), shownHost()));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(tries).toBe(1);
    await act(async () => {
      sd.retryStaticData();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(tries).toBe(2);
    expect(seen.at(-1)?.error).toMatch(/^no connection/);
    // The other windows are told to try as well.
    const signal = localStorage.getItem(sd.staticDataTrySignal);
    expect(signal).not.toBeNull();
    // The next try on its own comes after the longer wait, 10 s.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(9_999);
    });
    expect(tries).toBe(2);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(tries).toBe(3);
  });
});

describe("another window's signal", () => {
  afterEach(() => vi.useRealTimers());

  const signalled = async (key: string) => {
    await act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key, newValue: String(Math.random()) }));
    });
    // Well within the page's own next try, 5 s after the failure.
    for (let i = 0; i < 2; i++) {
      await act(async () => {
        await vi.advanceTimersByTimeAsync(500);
      });
    }
  };

  it("makes a waiting page try at once and recover; other keys and a loaded page ask nothing", async () => {
    vi.useFakeTimers();
    let online = false;
    let tries = 0;
    fake.handle("static_data", () => {
      tries += 1;
      if (!online) throw offlineText();
      return hostAnswer();
    });
    const seen: { data: unknown; error: string | null }[] = [];
    const Waiting = () => {
      seen.push(sd.useStaticData());
      return null;
    };
    await act(() => render(h(Waiting, {}), shownHost()));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(tries).toBe(1);
    await signalled("focusEnemy");
    expect(tries).toBe(1);
    online = true;
    await signalled(sd.staticDataTrySignal);
    expect(tries).toBe(2);
    expect(seen.at(-1)?.error).toBeNull();
    expect(seen.at(-1)?.data).not.toBeNull();
    await signalled(sd.staticDataTrySignal);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(tries).toBe(2);
  });
});

describe("image addresses", () => {
  it("carry the version except the splash art, and keep each value in its own segment", () => {
    expect(sd.itemIconUrl("15.22.1", "3031")).toBe(`${cdn}/cdn/15.22.1/img/item/3031.png`);
    expect(sd.championIconUrl("15.22.1", "Ahri")).toBe(`${cdn}/cdn/15.22.1/img/champion/Ahri.png`);
    expect(sd.spellIconUrl("15.22.1", "SummonerFlash")).toBe(
      `${cdn}/cdn/15.22.1/img/spell/SummonerFlash.png`,
    );
    expect(sd.profileIconUrl("15.22.1", 29)).toBe(`${cdn}/cdn/15.22.1/img/profileicon/29.png`);
    expect(sd.championSplashUrl("Ahri")).toBe(`${cdn}/cdn/img/champion/splash/Ahri_0.jpg`);
    expect(sd.cdnImageUrl("perk-images/Styles/7200_Domination.png")).toBe(
      `${cdn}/cdn/img/perk-images/Styles/7200_Domination.png`,
    );
    expect(sd.championIconUrl("15.22.1", "../x?y#z")).toBe(
      `${cdn}/cdn/15.22.1/img/champion/..%2Fx%3Fy%23z.png`,
    );
    expect(sd.cdnImageUrl("../../x/./a b.png")).toBe(`${cdn}/cdn/img/x/a%20b.png`);
  });

  it("name the stat shards of the table only", () => {
    expect(sd.statShardNames[5008]).toBe("Adaptive Force");
    expect(sd.statShardNames[5013]).toBe("Tenacity and Slow Resist");
    expect(sd.statShardNames[5002]).toBeUndefined();
  });
});
