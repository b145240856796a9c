import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  GamePerformanceCard,
  PerformanceAreas,
  PerformanceCard,
  ScorePill,
  usePerformanceScores,
} from "../../src/profile/performanceCards";
import type { GameRecord } from "../../src/shared/stats/matchHistory";
import type { PerformanceScore } from "../../src/shared/stats/performanceScoring";
import { fetchBenchmarks } from "../../src/shared/stats/statsApi";
import { statsUnreachable } from "../../src/shared/stats/statsRequest";
import type { Benchmarks } from "../../src/shared/stats/statsTypes";
import { renderHook } from "../renderHook";
import { gameRecord, remakeGame } from "../support/gameRecords";
import { mount, settle, type Mounted } from "../support/tabs";

vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchBenchmarks: vi.fn(),
}));

// 30 minutes at these averages score 50 in every area.
const bench: Benchmarks = {
  cs: 7,
  vision: 0.8,
  damage: 600,
  takedowns: 1 / 3,
  deaths: 1 / 6,
  scope: "champion",
};
const line = {
  durationMin: 30,
  cs: 210,
  visionScore: 24,
  damage: 18000,
  kills: 5,
  assists: 5,
  deaths: 5,
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

let page: Mounted | undefined;
beforeEach(() => {
  vi.mocked(fetchBenchmarks).mockReset();
});
afterEach(() => {
  page?.unmount();
  page = undefined;
});

const score = (overall: number, areas: number[]): PerformanceScore => ({
  overall,
  areas: ["Farming", "Vision", "Damage", "Fighting", "Survival"].map((label, i) => ({
    key: label.toLowerCase(),
    label,
    score: areas[i],
  })),
});

describe("usePerformanceScores", () => {
  it("scores the counted games that have averages, all at once", async () => {
    const answers = new Map<number, ReturnType<typeof deferred<Benchmarks | null>>>();
    vi.mocked(fetchBenchmarks).mockImplementation((championId) => {
      const d = deferred<Benchmarks | null>();
      answers.set(championId, d);
      return d.promise;
    });
    const games = [
      gameRecord({ gameId: 1, championId: 10, ...line }),
      gameRecord({ gameId: 2, championId: 20, queueId: 450, ...line }),
      gameRecord({ gameId: 3, championId: 30 }),
      remakeGame({ gameId: 4, championId: 40 }),
    ];
    const hook = renderHook((g: GameRecord[] | null) => usePerformanceScores(g).scores, games);
    expect(vi.mocked(fetchBenchmarks).mock.calls).toEqual([
      [10, "MIDDLE", 420],
      [20, "MIDDLE", 450],
      [30, "MIDDLE", 420],
    ]);
    answers.get(10)!.resolve(bench);
    answers.get(20)!.resolve(bench);
    await settle();
    expect(hook.current.size).toBe(0);
    answers.get(30)!.resolve(null);
    await settle();
    expect([...hook.current.keys()]).toEqual([1, 2]);
    expect(hook.current.get(1)?.overall).toBe(50);
    hook.unmount();
  });

  it("scores no game of a mode without a fair benchmark, keeping it out of the average", async () => {
    vi.mocked(fetchBenchmarks).mockResolvedValue(bench);
    // An Arena win at 11/5/6 with no CS, a URF game, a custom game counted by mistake.
    const arena = { queueId: 1700, kills: 11, deaths: 5, assists: 6, cs: 0, win: true };
    const games = [
      gameRecord({ gameId: 1, ...line }),
      gameRecord({ gameId: 2, ...arena }),
      gameRecord({ gameId: 3, queueId: 1900, ...line }),
      gameRecord({ gameId: 4, queueId: 0, ...line }),
    ];
    const hook = renderHook((g: GameRecord[] | null) => usePerformanceScores(g).scores, games);
    await settle();
    expect(vi.mocked(fetchBenchmarks).mock.calls).toEqual([[1, "MIDDLE", 420]]);
    expect([...hook.current.keys()]).toEqual([1]);
    hook.unmount();
    page = mount(<PerformanceCard scores={hook.current} />);
    expect(page.root.querySelector(".card-header")?.textContent).toContain("Last 1 games");
  });

  it("asks again only when the games change, and keeps the map over a null list", async () => {
    vi.mocked(fetchBenchmarks).mockResolvedValue(bench);
    const first = [gameRecord({ gameId: 1, ...line })];
    const hook = renderHook<GameRecord[] | null, Map<number, PerformanceScore>>(
      (g) => usePerformanceScores(g).scores,
      first,
    );
    await settle();
    hook.rerender([{ ...first[0] }]);
    hook.rerender(null);
    await settle();
    expect(fetchBenchmarks).toHaveBeenCalledTimes(1);
    expect([...hook.current.keys()]).toEqual([1]);
    hook.rerender([gameRecord({ gameId: 2, ...line }), ...first]);
    await settle();
    expect(fetchBenchmarks).toHaveBeenCalledTimes(3);
    expect([...hook.current.keys()]).toEqual([2, 1]);
    hook.unmount();
  });

  it("drops the answer for a list that has since changed", async () => {
    const slow = deferred<Benchmarks | null>();
    vi.mocked(fetchBenchmarks).mockImplementation((championId) =>
      championId === 1 ? slow.promise : Promise.resolve(bench),
    );
    const hook = renderHook(
      (g: GameRecord[] | null) => usePerformanceScores(g).scores,
      [gameRecord({ gameId: 1, championId: 1 })],
    );
    hook.rerender([gameRecord({ gameId: 2, championId: 2, ...line })]);
    await settle();
    slow.resolve(bench);
    await settle();
    expect([...hook.current.keys()]).toEqual([2]);
    hook.unmount();
  });
});

describe("performance without the statistics service", () => {
  // [what the service answers for the second game, the card's note, whether it offers a retry]
  it.each<[string, Benchmarks | null | "down", string | null]>([
    ["averages for both games", bench, null],
    ["no averages for the second game", null, null],
    ["a failure for the second game", "down", "Could not reach the statistics service."],
  ])("%s", async (_name, second, notice) => {
    vi.mocked(fetchBenchmarks).mockImplementation(async (championId) =>
      championId === 2 ? (second === "down" ? statsUnreachable : second) : bench,
    );
    const games = [
      gameRecord({ gameId: 1, championId: 1, ...line }),
      gameRecord({ gameId: 2, championId: 2, ...line }),
    ];
    const hook = renderHook((g: GameRecord[] | null) => usePerformanceScores(g), games);
    await settle();
    expect([...hook.current.scores.keys()]).toEqual(second === bench ? [1, 2] : [1]);
    expect(hook.current.unreachable).toBe(notice !== null);
    page = mount(<PerformanceCard {...hook.current} />);
    expect(page.root.querySelector(".perf-overall-num")?.textContent).toBe("50");
    expect(page.root.querySelector(".stats-unreachable p")?.textContent ?? null).toBe(notice);
    hook.unmount();
  });

  it("shows the card with the failure alone when no game could be scored, and asks again", async () => {
    let down = true;
    vi.mocked(fetchBenchmarks).mockImplementation(async () => (down ? statsUnreachable : bench));
    const hook = renderHook(
      (g: GameRecord[] | null) => usePerformanceScores(g),
      [gameRecord({ gameId: 1, ...line })],
    );
    await settle();
    page = mount(<PerformanceCard {...hook.current} />);
    expect(page.root.querySelector("h2")?.textContent).toBe("Performance");
    expect(page.root.querySelector(".stats-unreachable p")?.textContent).toBe(
      "Could not reach the statistics service.",
    );
    down = false;
    const retried = hook.current.retry();
    await settle();
    expect(await retried).toBe(true);
    expect([...hook.current.scores.keys()]).toEqual([1]);
    expect(hook.current.unreachable).toBe(false);
    hook.unmount();
  });
});

describe("score blocks", () => {
  it("grades the pill and keeps a 2% fill for the lowest scores", () => {
    page = mount(
      <div>
        <ScorePill score={65} />
        <PerformanceAreas areas={score(0, [0, 1, 44, 45, 100]).areas} />
      </div>,
    );
    const pill = page.root.querySelector(".score-pill")!;
    expect(pill.className).toBe("score-pill great");
    expect(pill.getAttribute("title")).toBe("Performance score: 50 is average for this champion");
    const fills = [...page.root.querySelectorAll<HTMLElement>(".perf-fill")];
    expect(fills.map((f) => [f.style.width, f.classList[1]])).toEqual([
      ["2%", "low"],
      ["2%", "low"],
      ["44%", "low"],
      ["45%", "ok"],
      ["100%", "great"],
    ]);
    expect([...page.root.querySelectorAll(".perf-num")].map((n) => n.textContent)).toEqual([
      "0",
      "1",
      "44",
      "45",
      "100",
    ]);
  });
});

describe("PerformanceCard", () => {
  const text = (selector: string) => page!.root.querySelector(selector)?.textContent;

  it("averages areas and overall separately and names the best and weakest", () => {
    const scores = new Map([
      [1, score(70, [80, 40, 60, 50, 30])],
      [2, score(41, [60, 40, 61, 50, 90])],
    ]);
    page = mount(<PerformanceCard scores={scores} />);
    expect(text(".card-header")).toBe("PerformanceLast 2 games vs players on the same champions");
    expect(text(".perf-overall-num")).toBe("56");
    expect(page.root.querySelector(".perf-overall")!.className).toBe("perf-overall ok");
    expect([...page.root.querySelectorAll(".perf-num")].map((n) => n.textContent)).toEqual([
      "70",
      "40",
      "61",
      "50",
      "60",
    ]);
    expect(text(".perf-note")).toBe("Best at farming, most room to grow in vision. 50 is average.");
  });

  it("names farming both best and weakest when all areas are equal", () => {
    page = mount(<PerformanceCard scores={new Map([[1, score(50, [50, 50, 50, 50, 50])]])} />);
    expect(text(".card-header")).toContain("Last 1 games");
    expect(text(".perf-note")).toBe(
      "Best at farming, most room to grow in farming. 50 is average.",
    );
  });

  it("renders nothing without scores", () => {
    page = mount(<PerformanceCard scores={new Map()} />);
    expect(page.root.innerHTML).toBe("");
  });
});

describe("GamePerformanceCard", () => {
  it.each([
    ["champion", "vs the average player on this champion"],
    ["position", "vs the average player in this role"],
  ])("shows the game's areas against the %s averages", async (scope, note) => {
    vi.mocked(fetchBenchmarks).mockResolvedValue({ ...bench, scope });
    page = mount(
      <GamePerformanceCard championId={103} position="MIDDLE" queueId={420} line={line} />,
    );
    await settle();
    expect(fetchBenchmarks).toHaveBeenCalledWith(103, "MIDDLE", 420);
    expect(page.root.querySelector(".card-header")?.textContent).toBe(`Performance${note}`);
    expect(page.root.querySelector(".perf-overall-num")?.textContent).toBe("50");
    expect(page.root.querySelectorAll(".perf-area")).toHaveLength(5);
    expect(page.root.querySelector(".perf-note")).toBeNull();
  });

  it.each([1700, 1900, 1820, 0])(
    "says queue %i has no fair comparison, asking for none",
    async (queueId) => {
      vi.mocked(fetchBenchmarks).mockResolvedValue(bench);
      page = mount(
        <GamePerformanceCard championId={134} position="MIDDLE" queueId={queueId} line={line} />,
      );
      await settle();
      expect(page.root.querySelector(".card p")?.textContent).toBe(
        "No fair comparison for this mode",
      );
      expect(page.root.querySelector(".perf-overall-num")).toBeNull();
    },
  );

  it("stays hidden without averages", async () => {
    vi.mocked(fetchBenchmarks).mockResolvedValue(null);
    page = mount(
      <GamePerformanceCard championId={103} position="MIDDLE" queueId={420} line={line} />,
    );
    await settle();
    expect(page.root.innerHTML).toBe("");
  });

  it("drops an answer for a champion no longer shown", async () => {
    const old = deferred<Benchmarks | null>();
    vi.mocked(fetchBenchmarks).mockImplementation((id) =>
      id === 1 ? old.promise : Promise.resolve(null),
    );
    page = mount(<GamePerformanceCard championId={1} position="TOP" queueId={420} line={line} />);
    page.unmount();
    page = mount(<GamePerformanceCard championId={2} position="TOP" queueId={420} line={line} />);
    old.resolve(bench);
    await settle();
    expect(page.root.innerHTML).toBe("");
  });
});
