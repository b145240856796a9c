import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatPercentMathRound } from "../../../src/shared/ui/numberFormats";
import { fetchRoutes, hangingFetch, type FetchAnswer } from "../../support/fetchRoutes";

type StatsApi = typeof import("../../../src/shared/stats/statsApi") &
  typeof import("../../../src/shared/stats/statsRequest") &
  typeof import("../../../src/shared/host/statsAddress");

// Fresh modules per test: the request cache (statsRequest.ts) and the benchmark cache
// (statsApi.ts) live as long as their modules.
async function freshApi(): Promise<StatsApi> {
  vi.resetModules();
  return {
    ...(await import("../../../src/shared/stats/statsApi")),
    ...(await import("../../../src/shared/stats/statsRequest")),
    ...(await import("../../../src/shared/host/statsAddress")),
  };
}

let api: StatsApi;
let base: string;

beforeEach(async () => {
  localStorage.clear();
  api = await freshApi();
  base = api.defaultStatsUrl;
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Serves the given paths below the base address; every other path answers 404. */
function serve(routes: Record<string, Parameters<typeof fetchRoutes>[0][string]>, root = base) {
  const table = Object.fromEntries(Object.entries(routes).map(([p, a]) => [root + p, a]));
  const fake = fetchRoutes(table);
  vi.stubGlobal("fetch", vi.fn(fake.fetch));
  return { urls: fake.urls, paths: () => fake.urls.map((u) => u.slice(root.length)) };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("request paths", () => {
  const cases: [string, (a: StatsApi) => Promise<unknown>, string | null][] = [
    [
      "detail, ranked queue left out",
      (a) => a.fetchChampionDetail(266, "middle", { queue: 420 }),
      "/api/champions/266?position=MIDDLE",
    ],
    [
      "detail with queue and opponent",
      (a) => a.fetchChampionDetail(266, "top", { queue: 440, vs: 64 }),
      "/api/champions/266?position=TOP&queue=440&vs=64",
    ],
    ["detail without anything", (a) => a.fetchChampionDetail(266), "/api/champions/266"],
    [
      "slot, general mode drops vs",
      (a) =>
        a.fetchSlotOptions(266, {
          slot: 3,
          mode: "general",
          position: "jungle",
          queue: 420,
          vs: 64,
        }),
      "/api/champions/266/slot?slot=3&mode=general&position=JUNGLE",
    ],
    [
      "slot, vs mode",
      (a) =>
        a.fetchSlotOptions(266, {
          slot: 3,
          mode: "vs",
          position: "jungle",
          queue: 480,
          vs: 64,
        }),
      "/api/champions/266/slot?slot=3&mode=vs&position=JUNGLE&queue=480&vs=64",
    ],
    [
      "champions for ARAM",
      (a) => a.fetchChampionsWithPatches(undefined, 450),
      "/api/champions?queue=450",
    ],
    ["champions, ranked", (a) => a.fetchChampionsWithPatches(undefined, 420), "/api/champions"],
    [
      "champions by position",
      (a) => a.fetchChampions("top", 480),
      "/api/champions?position=TOP&queue=480",
    ],
    ["pool", (a) => a.fetchPool(266, "bottom"), "/api/pool/266?position=BOTTOM"],
    ["jungle path", (a) => a.fetchJunglePath(64), "/api/jungle-path/64"],
    ["patch notes", (a) => a.fetchPatchNotes(), "/api/patch"],
    ["health", (a) => a.fetchHealth(), "/api/health"],
    [
      "premades join Riot IDs",
      (a) => a.fetchPremades(["Ann#EUW", "Bo b#1"]),
      "/api/premades?riotIds=Ann%23EUW%2CBo%20b%231",
    ],
    [
      "scout without position sends 420",
      (a) => a.fetchScoutReport("Ann#EUW", "", 420),
      "/api/scout?riotId=Ann%23EUW&queue=420",
    ],
    [
      "scout with position",
      (a) => a.fetchScoutReport("Ann#EUW", "JUNGLE", 440),
      "/api/scout?riotId=Ann%23EUW&position=JUNGLE&queue=440",
    ],
    ["combos", (a) => a.fetchCombos(103), "/api/combos/103"],
    ["insights", (a) => a.fetchInsights("Ann#EUW"), "/api/insights?riotId=Ann%23EUW"],
    ["mastery", (a) => a.fetchMastery("Ann&x=1#EUW"), "/api/mastery?riotId=Ann%26x%3D1%23EUW"],
    [
      "match id is one segment",
      (a) => a.fetchMatch("EUW1_1/../health?x"),
      "/api/match/EUW1_1%2F..%2Fhealth%3Fx",
    ],
    [
      "breakdown with review",
      (a) => a.fetchBreakdown("EUW1_7", "Ann#EUW", true),
      "/api/breakdown?matchId=EUW1_7&riotId=Ann%23EUW&review=1",
    ],
    [
      "breakdown without review",
      (a) => a.fetchBreakdown("EUW1_7", "Ann#EUW", false),
      "/api/breakdown?matchId=EUW1_7&riotId=Ann%23EUW",
    ],
    [
      "no position (the Practice Tool's NONE) is left out of the detail",
      (a) => a.fetchChampionDetail(266, "NONE"),
      "/api/champions/266",
    ],
    [
      "no position is left out of the slot",
      (a) => a.fetchSlotOptions(266, { slot: 1, mode: "general", position: "NONE", queue: 420 }),
      "/api/champions/266/slot?slot=1&mode=general",
    ],
    [
      "scout with NONE sends no position",
      (a) => a.fetchScoutReport("Ann#EUW", "NONE", 420),
      "/api/scout?riotId=Ann%23EUW&queue=420",
    ],
    [
      "benchmarks with NONE send no position",
      (a) => a.fetchBenchmarks(98, "NONE", 420),
      "/api/benchmarks/98?queue=420",
    ],
    [
      "ARAM benchmarks drop the position",
      (a) => a.fetchBenchmarks(99, "BOTTOM", 450),
      "/api/benchmarks/99?queue=450",
    ],
    [
      "Quickplay benchmarks use Swiftplay",
      (a) => a.fetchBenchmarks(99, "BOTTOM", 490),
      "/api/benchmarks/99?queue=480&position=BOTTOM",
    ],
    [
      "a champion key that is not an integer sends nothing",
      (a) => a.fetchChampionDetail(Number("Ahri")),
      null,
    ],
    ["nor for benchmarks", (a) => a.fetchBenchmarks(1.5, "TOP", 420), null],
    // No mode's averages stand for Arena, URF or a custom game: nothing is asked for them.
    ["nor benchmarks for Arena", (a) => a.fetchBenchmarks(134, "MIDDLE", 1700), null],
    ["nor for URF", (a) => a.fetchBenchmarks(134, "MIDDLE", 1900), null],
    ["nor for a custom game", (a) => a.fetchBenchmarks(134, "MIDDLE", 0), null],
  ];
  it.each(cases)("%s", async (_name, call, path) => {
    const server = serve({});
    await call(api);
    expect(server.paths()).toEqual(path === null ? [] : [path]);
  });

  it("go to the statsUrl override, and to the built-in address when it is empty", async () => {
    localStorage.setItem("statsUrl", "");
    const server = serve({});
    await api.fetchHealth();
    localStorage.setItem("statsUrl", "http://127.0.0.1:8787");
    await api.fetchHealth();
    expect(server.urls).toEqual([`${base}/api/health`, "http://127.0.0.1:8787/api/health"]);
  });
});

describe("queryString", () => {
  it.each([
    [{}, ""],
    [{ a: "", b: 0, c: undefined, d: null, e: Number.NaN }, ""],
    [{ b: 2, a: "x#y,z" }, "?b=2&a=x%23y%2Cz"],
    [{ a: "1", skip: 0, c: "3" }, "?a=1&c=3"],
  ])("%j gives %s", (fields, expected) => {
    expect(api.queryString(fields)).toBe(expected);
  });
});

describe("the five-minute cache", () => {
  const path = "/api/champions/266?position=MIDDLE";

  it("shares a pending request and reuses its reply for five minutes from its start", async () => {
    const now = vi.spyOn(Date, "now").mockReturnValue(1_000_000);
    const gate = deferred<Response>();
    const server = serve({ [path]: () => gate.promise });
    const first = api.fetchChampionDetail(266, "middle", { queue: 420 });
    const second = api.fetchChampionDetail(266, "MIDDLE");
    gate.resolve(new Response(JSON.stringify({ games: 40 })));
    expect(await first).toEqual({ games: 40 });
    expect(await second).toEqual({ games: 40 });
    now.mockReturnValue(1_000_000 + 299_999);
    await api.fetchChampionDetail(266, "middle");
    expect(server.paths()).toEqual([path]);
    now.mockReturnValue(1_000_000 + 300_000);
    await api.fetchChampionDetail(266, "middle");
    expect(server.paths()).toEqual([path, path]);
  });

  it("forgets a failure as soon as it settles", async () => {
    let status = 500;
    const server = serve({ [path]: async () => new Response("{}", { status }) });
    expect(await api.fetchChampionDetail(266, "middle")).toBe(api.statsUnreachable);
    status = 200;
    expect(await api.fetchChampionDetail(266, "middle")).toEqual({});
    expect(server.paths()).toEqual([path, path]);
  });

  it("shares a pending failure among the callers that wait on it", async () => {
    const gate = deferred<Response>();
    const server = serve({ [path]: () => gate.promise });
    const calls = [api.fetchChampionDetail(266, "middle"), api.fetchChampionDetail(266, "middle")];
    gate.resolve(new Response("not json"));
    expect(await Promise.all(calls)).toEqual([api.statsUnreachable, api.statsUnreachable]);
    expect(server.paths()).toEqual([path]);
  });
});

describe("fetchChampionDetailWithFallback", () => {
  const own = "/api/champions/7?position=TOP";
  const detail = (games: number) => ({ status: 200, body: { games } });
  const cases: {
    name: string;
    queue: number;
    first: { status: number; body?: unknown };
    ranked: { status: number; body?: unknown };
    requests: string[];
    result: { detail: unknown; queue: number };
  }[] = [
    {
      name: "few queue games fall back to ranked",
      queue: 480,
      first: detail(12),
      ranked: detail(900),
      requests: [`${own}&queue=480`, own],
      result: { detail: { games: 900 }, queue: 420 },
    },
    {
      name: "a failed ranked request keeps the queue's own figures",
      queue: 480,
      first: detail(12),
      ranked: { status: 500 },
      requests: [`${own}&queue=480`, own],
      result: { detail: { games: 12 }, queue: 480 },
    },
    {
      name: "a failed queue request falls back too",
      queue: 440,
      first: { status: 503 },
      ranked: detail(900),
      requests: [`${own}&queue=440`, own],
      result: { detail: { games: 900 }, queue: 420 },
    },
    {
      name: "a queue with no figures and a failed ranked request is a failure",
      queue: 480,
      first: { status: 404 },
      ranked: { status: 502 },
      requests: [`${own}&queue=480`, own],
      result: { detail: "unreachable", queue: 480 },
    },
    {
      name: "two failed requests are a failure, not an empty answer",
      queue: 440,
      first: { status: 503 },
      ranked: { status: 500 },
      requests: [`${own}&queue=440`, own],
      result: { detail: "unreachable", queue: 440 },
    },
    {
      name: "no figures anywhere is an empty answer",
      queue: 480,
      first: { status: 404 },
      ranked: { status: 404 },
      requests: [`${own}&queue=480`, own],
      result: { detail: null, queue: 480 },
    },
    {
      name: "enough queue games need no second request",
      queue: 480,
      first: detail(30),
      ranked: detail(900),
      requests: [`${own}&queue=480`],
      result: { detail: { games: 30 }, queue: 480 },
    },
    {
      name: "ARAM never falls back",
      queue: 450,
      first: detail(12),
      ranked: detail(900),
      requests: [`${own}&queue=450`],
      result: { detail: { games: 12 }, queue: 450 },
    },
    {
      name: "ranked is asked once",
      queue: 420,
      first: detail(12),
      ranked: detail(12),
      requests: [own],
      result: { detail: { games: 12 }, queue: 420 },
    },
  ];
  it.each(cases)("$name", async ({ queue, first, ranked, requests, result }) => {
    const server = serve({ [`${own}&queue=${queue}`]: first, [own]: ranked });
    const detail = result.detail === "unreachable" ? api.statsUnreachable : result.detail;
    expect(await api.fetchChampionDetailWithFallback(7, "top", queue)).toEqual({
      ...result,
      detail,
    });
    expect(server.paths()).toEqual(requests);
  });
});

const championRow = {
  championId: 1,
  position: "TOP",
  games: 100,
  wins: 52,
  winRate: 0.52,
  pickRate: 0.1,
  banRate: 0.05,
};

describe("replies", () => {
  it.each<[string, Record<string, unknown>, string[]]>([
    ["a single patch", { champions: [championRow], patch: "15.2" }, ["15.2"]],
    ["an empty list and a patch", { patches: [], patch: "15.2" }, ["15.2"]],
    ["a list and a patch", { patches: ["15.3", "15.2"], patch: "15.3" }, ["15.3", "15.2"]],
    ["nothing", {}, []],
    ["lists of the wrong kind", { champions: { 1: {} }, patches: "15.2", patch: 15 }, []],
  ])("read the champions and patches of a reply with %s", async (_name, body, patches) => {
    serve({ "/api/champions": { status: 200, body } });
    const champions = Array.isArray(body.champions) ? body.champions : [];
    expect(await api.fetchChampionsWithPatches()).toEqual({ champions, patches });
  });

  it("tell a champions list that failed from one with no rows", async () => {
    serve({ "/api/champions": { status: 500 } });
    expect(await api.fetchChampionsWithPatches()).toBe(api.statsUnreachable);
    expect(await api.fetchChampions()).toBe(api.statsUnreachable);
    serve({});
    expect(await api.fetchChampionsWithPatches()).toEqual({ champions: [], patches: [] });
    expect(await api.fetchChampions()).toEqual([]);
  });

  it("leave out the champion rows that are no records or lack a figure, and keep the rest", async () => {
    const odd = [
      null,
      5,
      { ...championRow, championId: "1" },
      { ...championRow, championId: 0.5 },
      { ...championRow, games: undefined },
      { ...championRow, wins: "52" },
      { ...championRow, winRate: 1e308 },
      { ...championRow, pickRate: null },
      { ...championRow, banRate: {} },
    ];
    const kept = { ...championRow, championId: 2 };
    serve({ "/api/champions": { status: 200, body: { champions: [...odd, kept] } } });
    expect(await api.fetchChampionsWithPatches()).toMatchObject({ champions: [kept] });
  });

  it("cut a champions answer longer than every champion in every position", async () => {
    const champions = Array.from({ length: 10_000 }, () => championRow);
    serve({ "/api/champions": { status: 200, body: { champions } } });
    const answer = (await api.fetchChampionsWithPatches()) as { champions: unknown[] };
    expect(answer.champions.length).toBe(api.maxChampionRows);
  });

  it.each([5, "notes", [], null])("give no patch notes for the answer %j", async (body) => {
    serve({ "/api/patch": { status: 200, body } });
    expect(await api.fetchPatchNotes()).toBeNull();
  });

  it("give premade groups, absent without groups, null without an answer, else the failure", async () => {
    const groups = [{ riotIds: ["A#1"] }];
    serve({ "/api/premades?riotIds=A%231": { status: 200, body: { groups } } });
    expect(await api.fetchPremades(["A#1"])).toEqual([{ riotIds: ["A#1"] }]);
    serve({ "/api/premades?riotIds=A%231": { status: 200, body: {} } });
    expect(await api.fetchPremades(["A#1"])).toBeUndefined();
    serve({});
    expect(await api.fetchPremades(["A#1"])).toBeNull();
    serve({ "/api/premades?riotIds=A%231": { status: 500 } });
    expect(await api.fetchPremades(["A#1"])).toBe(api.statsUnreachable);
  });

  const scoutPath = "/api/scout?riotId=A%231&queue=420";
  it.each([
    [
      { status: 200, body: { games: 9 } },
      { status: "ok", report: { games: 9 } },
    ],
    [{ status: 400 }, { status: "none" }],
    [{ status: 404 }, { status: "none" }],
    [{ status: 500 }, { status: "error" }],
    [{ status: 200, text: "<html>" }, { status: "error" }],
    [{ status: 200, body: 1e308 }, { status: "none" }],
    [{ status: 200, body: ["x"] }, { status: "none" }],
  ])("scout reply %j gives %j", async (answer, result) => {
    serve({ [scoutPath]: answer });
    expect(await api.fetchScoutReport("A#1", "", 420)).toEqual(result);
  });

  it.each([
    [
      { status: 200, body: { durationMin: 31 } },
      { status: "ok", data: { durationMin: 31 } },
    ],
    [{ status: 404 }, { status: "pending" }],
    [{ status: 400 }, { status: "error" }],
    [{ status: 200, text: "" }, { status: "error" }],
  ])("match reply %j gives %j", async (answer, result) => {
    serve({ "/api/match/EUW1_5": answer, "/api/breakdown?matchId=EUW1_5&riotId=A%231": answer });
    expect(await api.fetchMatch("EUW1_5")).toEqual(result);
    expect(await api.fetchBreakdown("EUW1_5", "A#1", false)).toEqual(result);
  });

  it("turn a network failure into a status, never a rejection", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))),
    );
    expect(await api.fetchScoutReport("A#1", "", 420)).toEqual({ status: "error" });
    expect(await api.fetchMatch("EUW1_5")).toEqual({ status: "error" });
    expect(await api.fetchInsights("A#1")).toBe(api.statsUnreachable);
  });
});

describe("a failure is never an empty answer", () => {
  const path = "/api/insights?riotId=A%231";
  it.each<[string, FetchAnswer | "offline", unknown]>([
    ["a record", { status: 200, body: { games: 9 } }, { games: 9 }],
    ["a 404: the service has nothing", { status: 404 }, null],
    ["a 500", { status: 500 }, "unreachable"],
    ["a 503 of a proxy in front of a service that is down", { status: 503 }, "unreachable"],
    ["a body that is not JSON", { status: 200, text: "<html>" }, "unreachable"],
    ["no connection", "offline", "unreachable"],
  ])("%s", async (_name, answer, expected) => {
    if (answer === "offline") {
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))),
      );
    } else {
      serve({ [path]: answer });
    }
    const got = await api.fetchInsights("A#1");
    expect(got).toEqual(expected === "unreachable" ? api.statsUnreachable : expected);
    expect(api.isUnreachable(got)).toBe(expected === "unreachable");
  });
});

describe("fetchBenchmarks", () => {
  const path = "/api/benchmarks/99?queue=450";
  const bench = { cs: 5, vision: 1, takedowns: 0.5, deaths: 0.2, damage: 800, scope: "role" };

  it("keeps a reply and a refused request for the page's life", async () => {
    const server = serve({
      [path]: { status: 200, body: bench },
      "/api/benchmarks/99?queue=420&position=TOP": { status: 404 },
    });
    expect(await api.fetchBenchmarks(99, "BOTTOM", 450)).toEqual(bench);
    expect(await api.fetchBenchmarks(99, "TOP", 450)).toEqual(bench);
    expect(await api.fetchBenchmarks(99, "TOP", 420)).toBeNull();
    expect(await api.fetchBenchmarks(99, "TOP", 400)).toBeNull();
    expect(server.paths()).toEqual([path, "/api/benchmarks/99?queue=420&position=TOP"]);
  });

  it("asks again after a request that threw", async () => {
    let fail = true;
    const server = serve({
      [path]: async () =>
        fail ? Promise.reject(new TypeError("offline")) : new Response(JSON.stringify(bench)),
    });
    expect(await api.fetchBenchmarks(99, "", 450)).toBe(api.statsUnreachable);
    fail = false;
    expect(await api.fetchBenchmarks(99, "", 450)).toEqual(bench);
    expect(server.paths()).toEqual([path, path]);
  });

  it("asks again after an error status, and keeps a 404", async () => {
    let status = 500;
    const server = serve({
      [path]: async () => new Response(JSON.stringify(bench), { status }),
    });
    expect(await api.fetchBenchmarks(99, "", 450)).toBe(api.statsUnreachable);
    status = 200;
    expect(await api.fetchBenchmarks(99, "", 450)).toEqual(bench);
    expect(server.paths()).toEqual([path, path]);
  });

  it.each<[string, unknown]>([
    ["an empty object", {}],
    ["a list", []],
    ["a number", 5],
    ["null", null],
    ["an average that is text", { ...bench, deaths: "0.2" }],
    ["an average missing", { cs: 5, vision: 1, takedowns: 0.5, damage: 800 }],
    ["an average beyond belief", { ...bench, deaths: -1e21 }],
  ])("gives no benchmarks for %s", async (_name, body) => {
    serve({ [path]: { status: 200, body } });
    expect(await api.fetchBenchmarks(99, "", 450)).toBeNull();
  });
});

describe("time-outs", () => {
  const cases: [string, (a: StatsApi) => Promise<unknown>, number, unknown][] = [
    ["health", (a) => a.fetchHealth(), 4_000, "unreachable"],
    ["detail", (a) => a.fetchChampionDetail(1), 4_000, "unreachable"],
    ["premades", (a) => a.fetchPremades(["A#1"]), 60_000, "unreachable"],
    ["scout", (a) => a.fetchScoutReport("A#1", "", 420), 90_000, { status: "error" }],
    ["combos", (a) => a.fetchCombos(1), 90_000, "unreachable"],
    ["insights", (a) => a.fetchInsights("A#1"), 120_000, "unreachable"],
    ["mastery", (a) => a.fetchMastery("A#1"), 20_000, "unreachable"],
    ["match", (a) => a.fetchMatch("EUW1_1"), 30_000, { status: "error" }],
    ["breakdown", (a) => a.fetchBreakdown("EUW1_1", "A#1", true), 120_000, { status: "error" }],
    ["benchmarks", (a) => a.fetchBenchmarks(1, "TOP", 420), 15_000, "unreachable"],
  ];
  it.each(cases)("%s gives up after %i ms", async (_name, call, timeoutMs, failure) => {
    vi.useFakeTimers();
    vi.stubGlobal("fetch", vi.fn(hangingFetch));
    let settled: { value: unknown } | null = null;
    void call(api).then((value) => (settled = { value }));
    await vi.advanceTimersByTimeAsync(timeoutMs - 1);
    expect(settled).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    const value = failure === "unreachable" ? api.statsUnreachable : failure;
    expect(settled).toEqual({ value });
  });
});

describe("queue helpers and labels", () => {
  it("scout queues", () => {
    expect([0, 1700, 440, 490, null].map(api.normalizeQueue)).toEqual([420, 420, 440, 490, 420]);
  });

  it.each([
    [["15.4", "15.3"], undefined, "patches 25.4 + 25.3"],
    [[], "14.23", "patch 14.23"],
    [undefined, "24.1", "patch 34.1"],
    [["25.1"], "15.9", "patch 25.1"],
    [undefined, undefined, ""],
  ])("patchLabel(%j, %j) is %j", (patches, patch, expected) => {
    expect(api.patchLabel(patches, patch)).toBe(expected);
  });

  it("formats percentages", () => {
    expect([0.5049, 1, 0.534, 0].map(formatPercentMathRound)).toEqual(["50%", "100%", "53%", "0%"]);
  });
});

describe("the answer size cap", () => {
  const path = "/api/match/EUW1_5";
  const big = (bytes: number) => JSON.stringify({ teams: [], pad: "x".repeat(bytes) });

  it("reads an answer just under the cap", async () => {
    serve({ [path]: { status: 200, text: big(api.maxAnswerBytes - 100) } });
    expect((await api.fetchMatch("EUW1_5")).status).toBe("ok");
  });

  it("refuses a streamed answer over the cap and stops reading it", async () => {
    let pulled = 0;
    const chunk = new Uint8Array(1024 * 1024).fill(32);
    serve({
      [path]: async () =>
        new Response(
          new ReadableStream<Uint8Array>({
            pull(controller) {
              pulled++;
              controller.enqueue(chunk);
            },
          }),
        ),
    });
    expect(await api.fetchMatch("EUW1_5")).toEqual({ status: "error" });
    expect(pulled).toBeLessThan(10);
  });

  it("refuses an answer whose declared length is over the cap without reading it", async () => {
    const headers = { "content-length": String(16 * 1024 * 1024) };
    serve({ [path]: async () => new Response('{"teams":[]}', { headers }) });
    expect(await api.fetchMatch("EUW1_5")).toEqual({ status: "error" });
  });
});
