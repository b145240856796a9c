// Performance scores on screen: the hook that scores a list of games, the score pill, the area
// bars and the two "Performance" cards (over recent games, and of one game).
import { useRef } from "preact/hooks";
import type { GameRecord } from "../shared/stats/matchHistory";
import {
  averageAreas,
  mean,
  performanceScore,
  scoreGrade,
  type PerformanceArea,
  type PerformanceLine,
  type PerformanceScore,
} from "../shared/stats/performanceScoring";
import { benchmarkQueueOf, historyGameMode } from "../shared/game/gameMode";
import { fetchBenchmarks } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import { StatsUnreachableNotice, statsLoading, useStatsAnswer } from "../shared/stats/tryAgain";
import { useLoad } from "../shared/ui/useLoad";

export interface PerformanceScores {
  /** Scores of the counted games, by game id. */
  scores: Map<number, PerformanceScore>;
  /** A request for averages failed: the service could not be reached. */
  unreachable: boolean;
  /** Asks again for what failed; gives whether the service answered. */
  retry: () => Promise<boolean>;
}

/** Scores of the counted games of a list, by game id; empty until every benchmark answered.
 * A null list (not loaded yet) leaves the map as it is. */
export function usePerformanceScores(games: GameRecord[] | null): PerformanceScores {
  const ids = games ? games.map((g) => g.gameId).join(",") : null;
  // Only a change in the games themselves scores again; the next poll's equal list does not.
  const { outcome, retry } = useLoad(games && (() => scoreGames(games)), [ids], { keep: true });
  const scored = outcome?.ok ? outcome.value : null;
  return {
    scores: scored?.scores ?? noScores,
    unreachable: scored?.unreachable ?? false,
    retry: async () => {
      const again = await retry();
      return again !== null && again.ok && !again.value.unreachable;
    },
  };
}

const noScores = new Map<number, PerformanceScore>();

/** What a game without a fair benchmark shows in place of a score. */
export const noFairComparisonText = "No fair comparison for this mode";

/** Whether a game's mode has benchmarks that fairly stand for it: not Arena, URF, customs or a
 * mode the table does not know, whose games would be measured against ranked players. */
export const hasFairComparison = (queueId: number): boolean =>
  benchmarkQueueOf(historyGameMode(queueId)) !== null;

/** A played game of a matchmade mode (not a remake, not a custom game) that gets no score
 * because its mode has no fair benchmark: Arena, URF, Swarm or a mode the table does not know. */
export const lacksFairComparison = (game: GameRecord): boolean =>
  !game.remake && !historyGameMode(game.queueId).custom && !hasFairComparison(game.queueId);

async function scoreGames(games: GameRecord[]) {
  // A game of unknown length has no per-minute figures to score, and one of a mode without a
  // fair benchmark is scored against nothing: it stays out of the averages.
  const counted = games.filter(
    (g) => g.counted && g.durationMin !== null && hasFairComparison(g.queueId),
  );
  const scored = await Promise.all(
    counted.map(async (g) => {
      const bench = await fetchBenchmarks(g.championId, g.position, g.queueId);
      if (isUnreachable(bench)) return bench;
      const line = { ...g, durationMin: g.durationMin ?? 0 };
      return bench ? ([g.gameId, performanceScore(line, bench)] as const) : null;
    }),
  );
  const pairs = scored.filter((s): s is readonly [number, PerformanceScore] => Array.isArray(s));
  return { scores: new Map(pairs), unreachable: scored.some(isUnreachable) };
}

const pillTitle = "Performance score: 50 is average for this champion";

export function ScorePill(props: { score: number }) {
  return (
    <span class={`score-pill ${scoreGrade(props.score)}`} title={pillTitle}>
      {props.score}
    </span>
  );
}

export function PerformanceAreas(props: { areas: PerformanceArea[] }) {
  return (
    <div class="perf-areas">
      {props.areas.map((area) => (
        <div class="perf-area" key={area.key}>
          <span class="perf-label">{area.label}</span>
          <span class="perf-track">
            <span class="perf-avg" />
            <span
              class={`perf-fill ${scoreGrade(area.score)}`}
              style={{ width: `${Math.max(2, area.score)}%` }}
            />
          </span>
          <span class="perf-num">{area.score}</span>
        </div>
      ))}
    </div>
  );
}

function OverallBox(props: { score: number }) {
  return (
    <div class={`perf-overall ${scoreGrade(props.score)}`}>
      <span class="perf-overall-num">{props.score}</span>
      <span class="perf-overall-label">overall</span>
    </div>
  );
}

function CardHead(props: { note: string }) {
  return (
    <div class="card-header">
      <h2>Performance</h2>
      <span class="small muted">{props.note}</span>
    </div>
  );
}

/** The highest (sign 1) or lowest (sign -1) area; on a tie the earlier one. */
function extreme(areas: PerformanceArea[], sign: 1 | -1): PerformanceArea {
  return areas.reduce((best, a) => (sign * (a.score - best.score) > 0 ? a : best));
}

/** The card over recent games; while the averages cannot be had, the card says so with a way to
 * try again, beside the scores it has. */
export function PerformanceCard(
  props: Partial<PerformanceScores> & Pick<PerformanceScores, "scores">,
) {
  const scores = [...props.scores.values()];
  const notice = props.unreachable ? <StatsUnreachableNotice retry={props.retry} /> : null;
  if (scores.length === 0) {
    return notice ? (
      <section class="card">
        <CardHead note="vs players on the same champions" />
        {notice}
      </section>
    ) : null;
  }
  const areas = averageAreas(scores);
  const overall = mean(scores.map((s) => s.overall));
  const best = extreme(areas, 1).label.toLowerCase();
  const weakest = extreme(areas, -1).label.toLowerCase();
  return (
    <section class="card">
      <CardHead note={`Last ${scores.length} games vs players on the same champions`} />
      <div class="perf">
        <OverallBox score={overall} />
        <div>
          <PerformanceAreas areas={areas} />
          <p class="perf-note small muted">
            Best at <strong>{best}</strong>, most room to grow in <strong>{weakest}</strong>. 50 is
            average.
          </p>
        </div>
      </div>
      {notice}
    </section>
  );
}

/** The card of one game; hidden while no averages are known for its champion, position and
 * queue. */
export function GamePerformanceCard(props: {
  championId: number;
  position: string;
  queueId: number;
  line: PerformanceLine;
}) {
  const { championId, position, queueId, line } = props;
  const fair = hasFairComparison(queueId);
  const [bench, retry] = useStatsAnswer(
    () => fetchBenchmarks(championId, position, queueId),
    [championId, position, queueId],
  );
  // The line is read when the averages arrive; a new line alone does not score again.
  const lineAt = useRef(line);
  if (bench === statsLoading) lineAt.current = line;
  if (!fair) {
    return (
      <section class="card">
        <CardHead note="vs the average player" />
        <p class="muted">{noFairComparisonText}</p>
      </section>
    );
  }
  if (isUnreachable(bench)) {
    return (
      <section class="card">
        <CardHead note="vs the average player" />
        <StatsUnreachableNotice retry={retry} />
      </section>
    );
  }
  if (bench === statsLoading || bench === null) return null;
  const result = { score: performanceScore(lineAt.current, bench), scope: bench.scope };
  const who = result.scope === "champion" ? "player on this champion" : "player in this role";
  return (
    <section class="card">
      <CardHead note={`vs the average ${who}`} />
      <div class="perf">
        <OverallBox score={result.score.overall} />
        <PerformanceAreas areas={result.score.areas} />
      </div>
    </section>
  );
}
