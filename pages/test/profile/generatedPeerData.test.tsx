// Generated odd replies of the League client, the statistics service and storage, through every
// page model and every card of the profile pages: nothing throws, and nothing on screen reads
// "NaN", "undefined", "Infinity", "[object Object]" or a number in exponent form.
import fc from "fast-check";
import type { ComponentChild } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildTips } from "../../src/profile/coachingTips";
import { GoldChart } from "../../src/profile/goldChart";
import {
  findTurningPoint,
  goldChartModel,
  summarizeKeyEvents,
} from "../../src/profile/goldChartModel";
import {
  championRecords,
  mainPosition,
  summarizeGames,
  yourPicksForPosition,
} from "../../src/profile/historyStats";
import { HomeTab, MatchRow } from "../../src/profile/homeTab";
import { DeathsInsight, PoolInsight, RecallsInsight } from "../../src/profile/insights";
import {
  deathDots,
  deathPatternText,
  recallRows,
  recallSentence,
} from "../../src/profile/insightsModel";
import { LpGraph } from "../../src/profile/lpGraph";
import { lpChartGeometry, lpPoints } from "../../src/profile/lpGraphModel";
import { MatchReview } from "../../src/profile/matchReview";
import {
  killerText,
  lostWhileDeadText,
  readBreakdown,
  reviewTiles,
  unspentGoldText,
} from "../../src/profile/matchReviewModel";
import { PerformanceCard, ScorePill } from "../../src/profile/performanceCards";
import { MasteryCard } from "../../src/profile/playerProfile";
import { RankBadges } from "../../src/profile/rankBadges";
import { formatPeaks, formatRank } from "../../src/profile/rankTexts";
import { PlayerDetails } from "../../src/profile/playerDetails";
import { Scoreboards } from "../../src/profile/scoreboards";
import {
  type LpEntry,
  appendLpHistory,
  loadLpHistory,
  lpHistoryKey,
  lpValue,
} from "../../src/shared/stats/lpTracking";
import {
  type CurrentSummoner,
  type GameRecord,
  type MatchHistoryReply,
  type RankedQueue,
  getCurrentRanks,
  getCurrentSummoner,
  getMyHistory,
  toGameRecords,
} from "../../src/shared/stats/matchHistory";
import { performanceScore, type PerformanceScore } from "../../src/shared/stats/performanceScoring";
import { isRecord } from "../../src/shared/basics/records";
import { statsCacheMs } from "../../src/shared/stats/statsRequest";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import type { Benchmarks, Insights, MasteryEntry } from "../../src/shared/stats/statsTypes";
import type { BoardPlayer, MatchBoard } from "../../src/shared/stats/matchTypes";
import fixture from "../fixtures/match-review.json";
import { fetchRoutes } from "../support/fetchRoutes";
import { garbageIn, generatedRuns, hostile } from "../support/hostile";
import { mount, settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/stats/matchHistory", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/matchHistory")>()),
  getCurrentSummoner: vi.fn(),
  getCurrentRanks: vi.fn(),
  getMyHistory: vi.fn(),
}));

// ----- The real shapes of the replies ------------------------------------------------------------

const clientGame = {
  gameId: 7099990111,
  platformId: "EUW1",
  queueId: 420,
  gameCreation: 1765000000000,
  gameDuration: 1812,
  participants: [
    {
      championId: 103,
      timeline: { lane: "MIDDLE", role: "SOLO" },
      stats: {
        win: true,
        kills: 8,
        deaths: 3,
        assists: 7,
        totalMinionsKilled: 192,
        neutralMinionsKilled: 12,
        visionScore: 21,
        goldEarned: 12450,
        totalDamageDealtToChampions: 24110,
        gameEndedInEarlySurrender: false,
        item0: 6655,
        item1: 3020,
      },
    },
  ],
};
const historyReply = { platformId: "EUW1", games: { games: [clientGame, clientGame] } };

const summoner = {
  gameName: "Faker",
  tagLine: "KR1",
  puuid: "p-1",
  summonerLevel: 512,
  profileIconId: 29,
};

const rankedQueue = {
  queueType: "RANKED_SOLO_5x5",
  tier: "GOLD",
  division: "II",
  leaguePoints: 45,
  wins: 10,
  losses: 8,
  highestTier: "PLATINUM",
  highestDivision: "IV",
  previousSeasonHighestTier: "GOLD",
  previousSeasonHighestDivision: "I",
  previousSeasonEndTier: "SILVER",
  previousSeasonEndDivision: "II",
};

const boardPlayer = {
  name: "AhriPlayer0",
  tag: "EUW",
  championId: 103,
  level: 16,
  spells: [4, 14],
  keystone: 8112,
  subStyle: 8200,
  position: "MIDDLE",
  kills: 3,
  deaths: 1,
  assists: 0,
  damage: 26784,
  damageTaken: 21427,
  gold: 12852,
  cs: 169,
  visionScore: 15,
  items: [6655, 3020, 0, 3340],
  killParticipation: 0.5,
  details: {
    physicalDamage: 5356,
    magicDamage: 19284,
    trueDamage: 2142,
    multiKills: { double: 1, triple: 0, quadra: 0, penta: 0 },
    healing: 1800,
    healingOnTeammates: 0,
    goldSpent: 11952,
    wardsPlaced: 9,
    wardsKilled: 3,
    controlWards: 2,
    ccSeconds: 18,
    buildingDamage: 2400,
  },
};
const board = {
  durationMin: 25.5,
  teams: [
    {
      teamId: 100,
      win: true,
      kills: 6,
      gold: 57672,
      objectives: { towers: 8, dragons: 2, barons: 1, grubs: 0, inhibitors: 1 },
      bans: [157, 238],
      players: [boardPlayer, { ...boardPlayer, name: "Hide on bush", tag: "KR1" }],
    },
  ],
};

const insights = {
  games: 18,
  deaths: [
    { x: 6200, y: 6900, minute: 12.6, area: "mid" },
    { x: 9100, y: 5600, minute: 14.2, area: "jungle" },
  ],
  deathPattern: { share: 0.44, area: "mid", phase: "mid" },
  recalls: {
    first: { minute: 6.4, gold: 1280 },
    avgGold: 1340,
    opponentFirst: { minute: 5.9, gold: 1150 },
    opponentAvgGold: 1210,
    laterThanOpponent: 0.61,
  },
};

const poolAdvice = {
  weakTo: [{ opponentId: 238, winRate: 0.45 }],
  picks: [{ championId: 99, score: 0.55 }],
};

const mastery = [{ championId: 103, level: 7, points: 1_234_567 }];
const benchmarks = { cs: 7.4, vision: 0.6, takedowns: 0.5, deaths: 0.2, damage: 820 };
const lpEntry = { at: 1765000000000, tier: "GOLD", division: "II", lp: 45 };
const breakdown = { ...fixture.breakdown, review: fixture.review, reviewStatus: "ok" };

// ----- The generators --------------------------------------------------------------------------

const records = (reply: unknown): GameRecord[] => toGameRecords(reply as MatchHistoryReply);
const gameRecords = hostile(historyReply).map(records);
const oddFacts = hostile(breakdown).map((raw) => readBreakdown(raw));

/** Runs a property over generated values with the fixed seed and count. */
const check = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => void) =>
  fc.assert(fc.property(arbitrary, property), generatedRuns);
const checkAsync = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => Promise<void>) =>
  fc.assert(fc.asyncProperty(arbitrary, property), generatedRuns);

/** Renders a card, and fails on a throw or on garbage in its markup. */
function renderClean(node: ComponentChild): void {
  const page = mount(node);
  try {
    expect(garbageIn(page.root.innerHTML)).toBeNull();
    expect(page.root.querySelector(".boundary-error")).toBeNull();
  } finally {
    page.unmount();
  }
}

const clean = (text: string | null | undefined) => expect(garbageIn(text ?? "")).toBeNull();

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("fetch", vi.fn(fetchRoutes({}).fetch));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// ----- Page models -----------------------------------------------------------------------------

// A few hundred generated cases each take some seconds on a busy machine.
const generatedTimeout = { timeout: 180_000 };

describe("page models over generated replies", generatedTimeout, () => {
  it("reads every game of a match history into finite figures, or leaves it out", () => {
    check(hostile(historyReply), (reply) => {
      for (const game of records(reply)) {
        for (const value of [game.kills, game.deaths, game.assists, game.cs, game.damage]) {
          expect(Number.isFinite(value) && value >= 0).toBe(true);
        }
        expect(game.durationMin === null || Number.isFinite(game.durationMin)).toBe(true);
        expect(Number.isSafeInteger(game.gameId)).toBe(true);
      }
    });
  });

  it("summarises, ranks and advises on any history without a broken figure", () => {
    check(gameRecords, (games) => {
      const summary = summarizeGames(games);
      for (const value of Object.values(summary)) expect(Number.isFinite(value)).toBe(true);
      for (const record of championRecords(games)) expect(Number.isFinite(record.kda)).toBe(true);
      expect(typeof mainPosition(games)).toBe("string");
      yourPicksForPosition(games, "middle", new Set([99]));
      for (const tip of buildTips(games, () => "Ahri")) clean(`${tip.title} ${tip.detail}`);
    });
  });

  it("scores any line against any benchmarks from 0 to 100", () => {
    const lines = gameRecords.map((games) => games[0]).filter((g) => g !== undefined);
    check(fc.tuple(lines, hostile(benchmarks)), ([game, bench]) => {
      const line = { ...game, durationMin: game.durationMin ?? 0 };
      // Only an answer with all five averages reaches the scoring.
      const score = performanceScore(line, (isRecord(bench) ? bench : {}) as unknown as Benchmarks);
      for (const value of [score.overall, ...score.areas.map((a) => a.score)]) {
        expect(Number.isInteger(value) && value >= 0 && value <= 100).toBe(true);
      }
    });
  });

  it("reads any breakdown into texts without a broken figure", () => {
    check(oddFacts, (read) => {
      if (read === null) return;
      const { facts } = read;
      for (const tile of reviewTiles(facts)) clean(`${tile.value} ${tile.sub ?? ""}`);
      clean(lostWhileDeadText(facts));
      clean(unspentGoldText(facts));
      for (const death of facts.deaths) clean(killerText(death));
      const turning = findTurningPoint(facts);
      if (turning) clean(summarizeKeyEvents(turning.events));
      const chart = goldChartModel(facts);
      clean(chart.label);
      clean(chart.line("team") + chart.line("lane"));
      expect(chart.ticks.length).toBeLessThan(60);
      for (const label of chart.endLabels) clean(label.text);
    });
  });

  it("places and words any insights without a broken figure", () => {
    check(hostile(insights), (raw) => {
      const value = (raw ?? {}) as Insights;
      if (typeof value !== "object") return;
      for (const dot of deathDots(value)) clean(`${dot.left} ${dot.top} ${dot.title}`);
      const pattern = deathPatternText(value);
      if (pattern) clean(`${pattern.percent} ${pattern.area} ${pattern.phase}`);
      for (const row of recallRows(value) ?? []) expect(Number.isFinite(row.fill)).toBe(true);
      clean(recallSentence(value.recalls));
    });
  });

  it("keeps any stored LP history, and the next rank heals a damaged one", () => {
    const stored = fc.oneof(
      hostile([lpEntry, lpEntry]).map((list) => JSON.stringify(list) ?? "null"),
      fc.string(),
    );
    check(fc.tuple(stored, hostile(lpEntry)), ([text, entry]) => {
      localStorage.setItem(lpHistoryKey, text);
      const history = loadLpHistory();
      const points = lpPoints(history);
      if (points.length >= 2) {
        const geometry = lpChartGeometry(points.map((p) => p.value));
        expect(geometry.grid.length).toBeLessThan(20);
        clean(geometry.line);
      }
      expect(Array.isArray(appendLpHistory(entry as LpEntry))).toBe(true);
      // A rank with a value leaves a list in storage, whatever was stored before.
      if (lpValue(entry) !== null) {
        expect(Array.isArray(JSON.parse(localStorage.getItem(lpHistoryKey)!))).toBe(true);
      }
    });
  });

  it("words any ranked queue without a broken figure", () => {
    check(hostile(rankedQueue), (rank) => {
      if (typeof rank !== "object" || rank === null) return;
      clean(formatRank(rank as RankedQueue));
      clean(formatPeaks(rank as RankedQueue));
    });
  });
});

// ----- Rendered cards --------------------------------------------------------------------------

describe("cards over generated replies", generatedTimeout, () => {
  const data = tabData();

  it("draws any match row", () => {
    check(gameRecords, (games) => {
      renderClean(
        <ul>
          {games.map((game) => (
            <MatchRow key={game.gameId} game={game} data={data} score={50} onOpen={() => {}} />
          ))}
        </ul>,
      );
    });
  });

  it("draws any scoreboard, with every player's details", () => {
    check(hostile(board), (raw) => {
      if (typeof raw !== "object" || raw === null) return;
      const shown = raw as MatchBoard;
      renderClean(<Scoreboards board={shown} me="Hide on bush#KR1" data={data} />);
      const teams = Array.isArray(shown.teams) ? shown.teams : [];
      const players = teams.flatMap((t) =>
        t && Array.isArray(t.players) ? t.players.filter((p) => p && typeof p === "object") : [],
      ) as BoardPlayer[];
      renderClean(
        <div>
          {players.map((p, i) => (
            <PlayerDetails key={i} p={p} all={players} minutes={25} />
          ))}
        </div>,
      );
    });
  });

  it("draws any gold chart", () => {
    check(oddFacts, (read) => {
      if (read === null) return;
      renderClean(<GoldChart facts={read.facts} highlight={findTurningPoint(read.facts)} />);
    });
  });

  it("draws the insights' deaths and recalls of any answer", () => {
    check(hostile(insights), (raw) => {
      if (typeof raw !== "object" || raw === null) return;
      renderClean(<DeathsInsight insights={raw as Insights} data={data} />);
      renderClean(<RecallsInsight insights={raw as Insights} />);
    });
  });

  it("draws any LP history", () => {
    check(hostile([lpEntry, lpEntry, lpEntry]), (history) => {
      renderClean(<LpGraph history={(Array.isArray(history) ? history : []) as LpEntry[]} />);
    });
  });

  it("draws any rank badges and mastery", () => {
    check(fc.tuple(hostile([rankedQueue]), hostile(mastery)), ([ranks, entries]) => {
      renderClean(<RankBadges ranks={(Array.isArray(ranks) ? ranks : []) as RankedQueue[]} />);
      const list = (Array.isArray(entries) ? entries : []) as MasteryEntry[];
      renderClean(<MasteryCard mastery={list} data={data} current={103} />);
    });
  });

  it("draws the performance of any games against any benchmarks", () => {
    check(fc.tuple(gameRecords, hostile(benchmarks)), ([games, bench]) => {
      const scores = new Map<number, PerformanceScore>();
      for (const game of games) {
        const line = { ...game, durationMin: game.durationMin ?? 0 };
        scores.set(
          game.gameId,
          performanceScore(line, (isRecord(bench) ? bench : {}) as unknown as Benchmarks),
        );
      }
      renderClean(<PerformanceCard scores={scores} />);
      for (const score of scores.values()) renderClean(<ScorePill score={score.overall} />);
    });
  });

  it("draws the Pool view of any answer", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    await checkAsync(hostile(poolAdvice), async (answer) => {
      const base = statsBaseUrl();
      vi.stubGlobal(
        "fetch",
        vi.fn(
          fetchRoutes({ [`${base}/api/pool/103?position=MIDDLE`]: { status: 200, body: answer } })
            .fetch,
        ),
      );
      // Each case asks afresh: the answer cache lives five minutes.
      vi.setSystemTime(Date.now() + statsCacheMs + 1);
      const page = mount(<PoolInsight main={103} role="MIDDLE" data={data} />);
      await settle();
      try {
        expect(garbageIn(page.root.innerHTML)).toBeNull();
      } finally {
        page.unmount();
      }
    });
  });

  it("draws the whole review of any breakdown and board", async () => {
    await checkAsync(fc.tuple(hostile(breakdown), hostile(board)), async ([facts, shown]) => {
      const base = statsBaseUrl();
      const breakdownPath = "/api/breakdown?matchId=EUW1_1&riotId=Hide%20on%20bush%23KR1";
      vi.stubGlobal(
        "fetch",
        vi.fn(
          fetchRoutes({
            [`${base}/api/match/EUW1_1`]: { status: 200, body: shown },
            [`${base}${breakdownPath}`]: { status: 200, body: facts },
            [`${base}${breakdownPath}&review=1`]: { status: 200, body: facts },
          }).fetch,
        ),
      );
      const page = mount(
        <MatchReview matchId="EUW1_1" riotId="Hide on bush#KR1" data={data} onBack={() => {}} />,
      );
      await settle();
      try {
        expect(garbageIn(page.root.innerHTML)).toBeNull();
        expect(page.root.querySelector(".boundary-error")).toBeNull();
      } finally {
        page.unmount();
      }
    });
  });

  it("draws the Home tab of any summoner, ranks and history", async () => {
    await checkAsync(
      fc.tuple(hostile(summoner), hostile([rankedQueue]), gameRecords),
      async ([me, ranks, games]) => {
        vi.mocked(getCurrentSummoner).mockResolvedValue(me as CurrentSummoner);
        vi.mocked(getCurrentRanks).mockResolvedValue(ranks as RankedQueue[]);
        vi.mocked(getMyHistory).mockResolvedValue(games);
        localStorage.clear();
        const page = mount(<HomeTab data={data} refreshKey="None" />);
        await settle();
        try {
          expect(garbageIn(page.root.innerHTML)).toBeNull();
          expect(page.root.querySelector(".boundary-error")).toBeNull();
        } finally {
          page.unmount();
        }
      },
    );
  });
});
