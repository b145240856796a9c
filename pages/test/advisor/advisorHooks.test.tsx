import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { buildAdvice } from "../../src/advisor/buildAdvice";
import { laneBoard, statsBlend } from "../../src/advisor/laneBoard";
import type { BuildPanelData } from "../../src/advisor/panelData";
import { isUnknownChampion } from "../../src/shared/game/champions";
import type { LiveGameData } from "../../src/shared/game/liveGame";
import type { StaticData } from "../../src/shared/staticData/staticData";
import { defaultStatsUrl } from "../../src/shared/host/statsAddress";
import {
  aramGame,
  championDetail,
  fixtureData,
  gameStart,
  midGame,
  playerOf,
  slotOptions,
  withItems,
} from "../fixtures/advisorFixtures";
import { fetchRoutes, type FetchAnswer } from "../support/fetchRoutes";
import { fake, type LiveAnswer } from "../fakeHost";
import { renderHook } from "../renderHook";
import * as hooks from "../../src/advisor/advisorHooks";
import * as settings from "../../src/shared/settings/sharedSettings";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

// The statistics and queue caches live as long as the page: every test starts an hour after
// the one before, so nothing it fetches was cached by another.
let clock = Date.UTC(2025, 0, 1);
const data = fixtureData();
const zed = "Shadow Step#NA1";

const ahri = "/api/champions/103";
const detailPath = `${ahri}?position=MIDDLE`;
const slotPath = (slot: number, tail = "") =>
  `${ahri}/slot?slot=${slot}&mode=general&position=MIDDLE${tail}`;

/** Serves statistics paths; every other path answers 404. Gives the paths asked for so far. */
function serveStats(routes: Record<string, unknown>): () => string[] {
  const table: Record<string, FetchAnswer> = {};
  for (const [path, body] of Object.entries(routes)) {
    table[defaultStatsUrl + path] = { status: 200, body };
  }
  const served = fetchRoutes(table);
  vi.stubGlobal("fetch", vi.fn(served.fetch));
  return () => served.urls.map((url) => url.slice(defaultStatsUrl.length));
}

function inQueue(queue: number) {
  fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: queue } } });
}

const liveCalls = () => fake.calls("live_game_data").length;

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** A later snapshot of the mid game, with Zed's items replaced. */
function zedWith(itemIds: number[], seconds: number): LiveGameData {
  const live = withItems(midGame(), zed, itemIds);
  live.gameData.gameTime += seconds;
  return live;
}

const withCleaver = [3142, 3158, 3071, 3340];
const withCleaverAndStaff = [3142, 3158, 3071, 3135];

beforeEach(() => {
  vi.useFakeTimers();
  clock += 3_600_000;
  vi.setSystemTime(clock);
  localStorage.clear();
  fake.reset();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

type PanelProps = { data: StaticData | null; refresh?: number };

async function mountPanel(props: PanelProps) {
  const hook = renderHook((p: PanelProps) => hooks.useBuildPanelData(p.data, p.refresh), props);
  await advance(0);
  return hook;
}

describe("useBuildPanelData", () => {
  it("builds the panel from the snapshot, the slot statistics and the detail", async () => {
    inQueue(420);
    serveStats({ [detailPath]: championDetail(), [slotPath(2)]: slotOptions() });
    fake.scriptLive({ value: midGame() });
    const hook = await mountPanel({ data });
    const panel = hook.current!;
    expect(panel).toMatchObject({
      champion: { id: "Ahri" },
      slot: 2,
      tab: "general",
      vs: { id: "Zed" },
      source: "slot",
      games: 420,
      mains: 11,
      objectives: { drakes: { ally: 2, enemy: 1 } },
      skills: { maxOrder: ["Q", "W", "E"], next: "W" },
      starters: null,
      spikes: [],
    });
    const enemies = panel.enemies.map((c) => c.id);
    expect(enemies).toEqual(["DrMundo", "Warwick", "Zed", "Caitlyn", "Lulu"]);
    expect(panel.options).toHaveLength(4);
    expect(panel.next?.target.id).toBe(panel.options[0].id);
    expect(panel.teamGold).toEqual(laneBoard(midGame(), data, "ORDER").teamGold);
    hook.unmount();
  });

  it.each([
    ["down", 503, true],
    ["empty", 404, false],
  ])(
    "tells a service that is %s from the rest: no statistics, and whether that is a failure",
    async (_name, status, unreachable) => {
      inQueue(420);
      const served = fetchRoutes({});
      vi.stubGlobal(
        "fetch",
        vi.fn(async (input: RequestInfo | URL) => {
          served.urls.push(String(input));
          return new Response("", { status });
        }),
      );
      fake.scriptLive({ value: midGame() });
      const hook = await mountPanel({ data });
      expect(hook.current).toMatchObject({ champion: { id: "Ahri" }, source: "none" });
      expect(hook.current!.statsUnreachable ?? false).toBe(unreachable);
      // The game's own part stays: the enemies, the drakes and the threat tags.
      expect(hook.current!.enemies).toHaveLength(5);
      expect(hook.current!.objectives).toMatchObject({ drakes: { ally: 2, enemy: 1 } });
      // The service back, the next poll has its statistics and no failure.
      serveStats({ [detailPath]: championDetail(), [slotPath(2)]: slotOptions() });
      await advance(1000);
      expect(hook.current).toMatchObject({ source: "slot" });
      expect(hook.current!.statsUnreachable).toBeUndefined();
      hook.unmount();
    },
  );

  it("polls every second, at once on a refresh or setting change, never without data", async () => {
    inQueue(420);
    const asked = serveStats({ [detailPath]: championDetail() });
    fake.scriptLive({ value: midGame() });
    const hook = await mountPanel({ data: null });
    await advance(3000);
    expect(liveCalls()).toBe(0);
    expect(hook.current).toBeNull();

    hook.rerender({ data });
    await advance(0);
    expect(liveCalls()).toBe(1);
    await advance(1000);
    expect(liveCalls()).toBe(2);
    hook.rerender({ data, refresh: 1 });
    await advance(0);
    expect(liveCalls()).toBe(3);

    act(() => settings.setBuildTab("vs"));
    await advance(0);
    expect(liveCalls()).toBe(4);
    expect(hook.current).toMatchObject({ tab: "vs", vs: { id: "Zed" } });
    expect(asked()).toContain(`${ahri}/slot?slot=2&mode=vs&position=MIDDLE&vs=238`);

    act(() => settings.setFocusEnemy("Warwick"));
    await advance(0);
    expect(liveCalls()).toBe(5);
    expect(hook.current?.vs?.id).toBe("Warwick");
    expect(asked()).toContain(`${ahri}/slot?slot=2&mode=vs&position=MIDDLE&vs=19`);
    // The detail is always asked without an opponent.
    expect(asked().filter((p) => p.startsWith(`${ahri}?`))).toEqual([detailPath]);
    hook.unmount();
  });

  // One poll a second; each step: what happens before it, the static data it is given (when
  // the step names it), the snapshot, the alerts it shows (null: no panel).
  type Step = {
    before?: () => void;
    data?: StaticData | null;
    live: LiveAnswer;
    alerts: string[] | null;
  };
  const cleaver = ["Zed finished Black Cleaver"];
  const alertCases: [string, () => Step[]][] = [
    [
      "a failed poll forgets the snapshot: nothing finished across the gap alerts",
      () => [
        { live: { value: midGame() }, alerts: [] },
        { live: { value: zedWith(withCleaver, 1) }, alerts: cleaver },
        { live: { error: "No game running" }, alerts: null },
        { live: { value: zedWith(withCleaverAndStaff, 3) }, alerts: [] },
      ],
    ],
    [
      "a stretch without static data (its page hidden) is a gap: nothing finished across it alerts",
      () => [
        { live: { value: midGame() }, alerts: [] },
        { live: { value: zedWith(withCleaver, 1) }, alerts: cleaver },
        // Not polled: the panel keeps what it showed.
        { data: null, live: { value: zedWith(withCleaverAndStaff, 2) }, alerts: cleaver },
        { data: null, live: { value: zedWith(withCleaverAndStaff, 3) }, alerts: cleaver },
        { data, live: { value: zedWith(withCleaverAndStaff, 4) }, alerts: [] },
      ],
    ],
    [
      "a snapshot without the user keeps the snapshot and the alerts",
      () => {
        const stranger = midGame();
        stranger.activePlayer.riotId = "Somebody Else#EUW";
        return [
          { live: { value: midGame() }, alerts: [] },
          { live: { value: stranger }, alerts: null },
          { live: { value: zedWith(withCleaver, 2) }, alerts: cleaver },
        ];
      },
    ],
    [
      "alerts switched off empty the list; on again, only later changes alert",
      () => [
        { live: { value: midGame() }, alerts: [] },
        { live: { value: zedWith(withCleaver, 1) }, alerts: cleaver },
        {
          before: () => settings.setSpikeAlerts(false),
          live: { value: zedWith(withCleaver, 2) },
          alerts: [],
        },
        { live: { value: zedWith(withCleaverAndStaff, 3) }, alerts: [] },
        {
          before: () => settings.setSpikeAlerts(true),
          live: { value: zedWith(withCleaverAndStaff, 4) },
          alerts: [],
        },
        {
          live: { value: zedWith([3142, 3158, 3071, 3135, 3089], 5) },
          alerts: ["Zed finished Rabadon's Deathcap"],
        },
      ],
    ],
  ];

  it.each(alertCases)("%s", async (_name, steps) => {
    inQueue(420);
    serveStats({});
    const plan = steps();
    fake.scriptLive(plan[0].live);
    const hook = await mountPanel({ data });
    for (const [i, step] of plan.entries()) {
      if (i > 0) {
        fake.scriptLive(step.live);
        if (step.before) act(step.before);
        const newData = "data" in step && step.data !== plan[i - 1].data;
        if (newData) hook.rerender({ data: step.data ?? null });
        // A settings or data change polls at once; otherwise the next second does.
        await advance(step.before || newData ? 0 : 1000);
      }
      const shown = hook.current ? hook.current.spikes.map((s) => s.text) : null;
      expect(shown, `step ${i}`).toEqual(step.alerts);
    }
    hook.unmount();
  });

  it.each([
    [480, true, "slot", 420],
    [420, false, "final", 1200],
  ])(
    "queue %i with a 12-game slot result: asks again without queue: %s",
    async (queue, again, source, games) => {
      inQueue(queue);
      const tail = queue === 480 ? "&queue=480" : "";
      const thin = { ...slotOptions(), games: 12 };
      const asked = serveStats({
        [`${detailPath}${tail}`]: championDetail(),
        [slotPath(2, tail)]: thin,
        ...(again ? { [slotPath(2)]: slotOptions() } : {}),
      });
      fake.scriptLive({ value: midGame() });
      const hook = await mountPanel({ data });
      expect(hook.current).toMatchObject({ source, games });
      const slotAsks = asked().filter((p) => p.includes("/slot?"));
      expect(slotAsks).toEqual(again ? [slotPath(2, tail), slotPath(2)] : [slotPath(2)]);
      hook.unmount();
    },
  );

  it("on the ARAM map builds against the focused enemy only, with no start or drakes", async () => {
    inQueue(450);
    serveStats({});
    fake.scriptLive({ value: aramGame() });
    const hook = await mountPanel({ data });
    expect(hook.current).toMatchObject({ vs: null, starters: null, objectives: null });
    act(() => settings.setFocusEnemy("Leona"));
    await advance(0);
    expect(hook.current?.vs?.id).toBe("Leona");
    hook.unmount();
  });

  it("without the statistics service: no options, no skills, the standard start", async () => {
    serveStats({});
    fake.scriptLive({ value: gameStart() });
    const hook = await mountPanel({ data });
    expect(hook.current).toMatchObject({
      source: "none",
      games: 0,
      options: [],
      next: null,
      skills: null,
      starters: { source: "standard" },
    });
    expect(hook.current?.starters?.items.map((i) => i.id)).toEqual(["1056", "2003", "2003"]);
    hook.unmount();
  });

  it("shows an enemy the static data does not know as unknown, never leaving them out", async () => {
    inQueue(420);
    serveStats({});
    const live = midGame();
    playerOf(live, zed).rawChampionName = "game_character_displayname_Mystery";
    fake.scriptLive({ value: live });
    const hook = await mountPanel({ data });
    const panel = hook.current as BuildPanelData;
    expect(panel.enemies.map((c) => c.id)).toEqual([
      "DrMundo",
      "Warwick",
      "Mystery",
      "Caitlyn",
      "Lulu",
    ]);
    expect(panel.enemies.map(isUnknownChampion)).toEqual([false, false, true, false, false]);
    expect(panel.vs).toBeNull();
    expect(panel.teamGold).toEqual(laneBoard(live, data, "ORDER").teamGold);
    hook.unmount();
  });
});

/** The mid game as the live data sends it in another mode, with the client's session of it. */
function inMode(queue: number, gameMode: string, mapNumber: number): LiveGameData {
  fake.route("GET", "/lol-gameflow/v1/session", {
    gameData: { queue: { id: queue, gameMode } },
    map: { id: mapNumber },
  });
  const live = midGame();
  live.gameData.gameMode = gameMode;
  live.gameData.mapNumber = mapNumber;
  return live;
}

describe("the advisor in other modes", () => {
  it.each<[string, number, string, number]>([
    ["Arena", 1700, "CHERRY", 30],
    ["Swarm", 1820, "STRAWBERRY", 33],
    ["an unknown mode", 2300, "BRAWL", 35],
  ])("in %s: the enemies, but no build, no team gold and no request", async (_m, ...mode) => {
    const asked = serveStats({ [detailPath]: championDetail(), [slotPath(2)]: slotOptions() });
    fake.scriptLive({ value: inMode(...mode) });
    const hook = await mountPanel({ data });
    expect(hook.current).toMatchObject({
      options: [],
      next: null,
      starters: null,
      skills: null,
      mode: { advice: false, statistics: false, teams: false },
    });
    expect(hook.current!.enemies).toHaveLength(5);
    const advice = renderHook(() => hooks.useBuildAdvice(data), {});
    const lanes = renderHook(() => hooks.useLaneBoard(data), {});
    await advance(0);
    expect([advice.current, lanes.current]).toEqual([null, null]);
    expect(asked()).toEqual([]);
    for (const each of [hook, advice, lanes]) each.unmount();
  });

  it("in URF: the game's own advice, and nothing asked of ranked statistics", async () => {
    const asked = serveStats({ [detailPath]: championDetail(), [slotPath(2)]: slotOptions() });
    fake.scriptLive({ value: inMode(1900, "URF", 11) });
    const hook = await mountPanel({ data });
    expect(hook.current).toMatchObject({
      source: "none",
      mode: { name: "URF", advice: true, statistics: false, teams: true },
    });
    // Only the item the player has started, with no games behind it.
    expect(hook.current!.options.map((o) => [o.id, o.games])).toEqual([["3135", 0]]);
    const advice = renderHook(() => hooks.useBuildAdvice(data), {});
    await advance(0);
    expect(advice.current?.items.length).toBeGreaterThan(0);
    expect(asked()).toEqual([]);
    hook.unmount();
    advice.unmount();
  });

  it("in Teamfight Tactics: no panel at all", async () => {
    serveStats({});
    fake.scriptLive({ value: inMode(1100, "TFT", 22) });
    const hook = await mountPanel({ data });
    expect(hook.current).toBeNull();
    hook.unmount();
  });
});

describe("useBuildAdvice", () => {
  type AdviceProps = { enabled: boolean };
  async function mountAdvice(props: AdviceProps) {
    const hook = renderHook((p: AdviceProps) => hooks.useBuildAdvice(data, p.enabled), props);
    await advance(0);
    return hook;
  }

  it("asks nothing while disabled, then polls every 2 s with the lane matchup", async () => {
    inQueue(420);
    serveStats({ [detailPath]: championDetail() });
    fake.scriptLive({ value: midGame() });
    const hook = await mountAdvice({ enabled: false });
    await advance(4000);
    expect(liveCalls()).toBe(0);
    hook.rerender({ enabled: true });
    await advance(0);
    expect(liveCalls()).toBe(1);
    expect(hook.current).toMatchObject({
      champion: { id: "Ahri" },
      laneOpponent: { id: "Zed" },
      matchup: { winRate: 0.4667, games: 150 },
    });
    await advance(1999);
    expect(liveCalls()).toBe(1);
    await advance(1);
    expect(liveCalls()).toBe(2);

    hook.rerender({ enabled: false });
    fake.scriptLive({ error: "No game running" });
    await advance(4000);
    expect(hook.current?.champion.id).toBe("Ahri");
    hook.rerender({ enabled: true });
    await advance(0);
    expect(hook.current).toBeNull();
    hook.unmount();
  });

  it.each([
    [9, "the champion's"],
    [10, "the matchup's"],
  ])("a matchup section of %i games blends %s item statistics", async (games, _which) => {
    inQueue(420);
    const detail = championDetail();
    detail.matchup = {
      games,
      winRate: 0.3,
      items: [{ itemId: 3157, games, wins: games, winRate: 1 }],
    };
    serveStats({ [detailPath]: detail });
    fake.scriptLive({ value: midGame() });
    const hook = await mountAdvice({ enabled: true });
    const own = buildAdvice(midGame(), data, 4, statsBlend(detail))!.items;
    const matchup = buildAdvice(midGame(), data, 4, statsBlend(detail.matchup))!.items;
    expect(own).not.toEqual(matchup);
    expect(hook.current?.items).toEqual(games >= 10 ? matchup : own);
    hook.unmount();
  });

  it("gives no matchup for an opponent missing from the detail's matchups", async () => {
    inQueue(420);
    serveStats({ [detailPath]: { ...championDetail(), matchups: [] } });
    fake.scriptLive({ value: midGame() });
    const hook = await mountAdvice({ enabled: true });
    expect(hook.current?.matchup).toBeNull();
    expect(hook.current?.items.length).toBeGreaterThan(0);
    hook.unmount();
  });
});

describe("useLaneBoard and useLiveStats", () => {
  it("builds the board for the user's team; without the user, null", async () => {
    fake.scriptLive({ value: midGame() });
    const hook = renderHook(() => hooks.useLaneBoard(data), {});
    await advance(0);
    expect(hook.current).toEqual(laneBoard(midGame(), data, "ORDER"));
    const stranger = midGame();
    stranger.activePlayer.riotId = "Somebody Else#EUW";
    fake.scriptLive({ value: stranger });
    await advance(1000);
    expect(hook.current).toBeNull();
    hook.unmount();
  });

  it("gives rows only while enabled, with ranked benchmarks when no queue is known", async () => {
    const asked = serveStats({
      "/api/benchmarks/103?queue=420&position=MIDDLE": {
        cs: 7.4,
        vision: 0.6,
        takedowns: 0.5,
        deaths: 0.2,
        damage: 820,
        scope: "champion",
      },
    });
    fake.scriptLive({ value: midGame() });
    type Props = { enabled: boolean };
    const hook = renderHook((p: Props) => hooks.useLiveStats(data, p.enabled), {
      enabled: false,
    });
    await advance(3000);
    expect(hook.current).toEqual({ rows: [], unreachable: false });
    expect(liveCalls()).toBe(0);
    hook.rerender({ enabled: true });
    await advance(0);
    expect(hook.current.rows.map((r) => r.key)).toEqual(["cs", "vision", "takedowns", "deaths"]);
    expect(asked()).toEqual(["/api/benchmarks/103?queue=420&position=MIDDLE"]);
    hook.rerender({ enabled: false });
    await advance(0);
    expect(hook.current).toEqual({ rows: [], unreachable: false });
    hook.unmount();
  });

  it.each<[string, number, string]>([
    ["a custom game", -1, "CLASSIC"],
    ["a game against bots", 830, "CLASSIC"],
    ["the Practice Tool", 0, "PRACTICETOOL"],
    ["Arena", 1700, "CHERRY"],
    ["URF", 1900, "URF"],
  ])("in %s gives the figures without averages or verdicts", async (_game, queue, gameMode) => {
    const asked = serveStats({});
    inQueue(queue);
    const live = midGame();
    live.gameData.gameMode = gameMode;
    fake.scriptLive({ value: live });
    const hook = renderHook(() => hooks.useLiveStats(data, true), {});
    await advance(0);
    expect(hook.current.rows.map((r) => [r.key, r.average, r.tone])).toEqual([
      ["cs", null, null],
      ["vision", null, null],
      ["takedowns", null, null],
      ["deaths", null, null],
    ]);
    expect(asked()).toEqual([]);
    hook.unmount();
  });
});
