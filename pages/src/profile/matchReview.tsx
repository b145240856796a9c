// The review of one finished game: the facts of the player's game, the coach's written review,
// the habits across reviewed games, the scoreboard, the gold chart with its turning point, the
// deaths and the objectives. Two loops read the statistics service until it has the game.
import { useEffect, useRef, useState } from "preact/hooks";
import { Boundary } from "../shared/ui/errorBoundary";
import type { StaticData } from "../shared/staticData/staticData";
import { fetchBreakdown, fetchMatch } from "../shared/stats/statsApi";
import { StatsUnreachableNotice } from "../shared/stats/tryAgain";
import { useKeyed } from "../shared/ui/useLoad";
import type { Breakdown, MatchBoard } from "../shared/stats/matchTypes";
import { readBreakdown, reviewTiles } from "./matchReviewModel";
import { GamePerformanceCard } from "./performanceCards";
import { Scoreboards } from "./scoreboards";
import {
  CoachReviewCard,
  DeathsCard,
  GoldCard,
  HabitsCard,
  Hero,
  ObjectivesCard,
  ReviewStatTile,
} from "./reviewCards";

export const pendingRetryMs = 30_000;
export const errorRetryMs = 10_000;

type LoadStatus = "loading" | "ok" | "pending" | "error" | "unreadable";

export interface MatchReviewProps {
  matchId: string;
  riotId: string;
  data: StaticData;
  onBack: () => void;
}

const isBoard = (value: unknown): value is MatchBoard =>
  typeof value === "object" && value !== null && Array.isArray((value as MatchBoard).teams);

/** Asks for the scoreboard until it comes: every 30 s while unpublished, 10 s after a failure. */
function useScoreboard(matchId: string): MatchBoard | null {
  const [board, setBoard] = useState<MatchBoard | null>(null);
  const { begin } = useKeyed([matchId]);
  useEffect(() => {
    const still = begin();
    let timer: ReturnType<typeof setTimeout> | undefined;
    setBoard(null);
    const run = async () => {
      const answer = await fetchMatch(matchId);
      if (!still()) return;
      if (answer.status === "ok" && isBoard(answer.data)) return setBoard(answer.data);
      timer = setTimeout(run, answer.status === "pending" ? pendingRetryMs : errorRetryMs);
    };
    void run();
    return () => clearTimeout(timer);
  }, [matchId, begin]);
  return board;
}

interface BreakdownState {
  status: LoadStatus;
  breakdown: Breakdown | null;
  writing: boolean;
  /** Asks again after a failure; gives whether the service answered. */
  retry: () => Promise<boolean>;
}

/** The breakdown, asked again every 30 s while unpublished, for as long as the page is shown;
 * then, once, its written review. */
function useBreakdown(matchId: string, riotId: string): BreakdownState {
  const [state, setState] = useState<Omit<BreakdownState, "retry">>({
    status: "loading",
    breakdown: null,
    writing: false,
  });
  const [attempt, setAttempt] = useState(0);
  const retried = useRef<((answered: boolean) => void) | null>(null);
  const { begin } = useKeyed([matchId, riotId, attempt]);
  useEffect(() => {
    const still = begin();
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A retry keeps the failure on screen until the new answer comes.
    if (!retried.current) setState({ status: "loading", breakdown: null, writing: false });
    const run = async () => {
      const answer = await fetchBreakdown(matchId, riotId, false);
      if (!still()) return;
      retried.current?.(answer.status !== "error");
      retried.current = null;
      const first = answer.status === "ok" ? readBreakdown(answer.data) : null;
      if (!first) {
        if (answer.status !== "pending") {
          const status = answer.status === "error" ? "error" : "unreadable";
          return setState((s) => ({ ...s, status }));
        }
        setState((s) => ({ ...s, status: "pending" }));
        timer = setTimeout(run, pendingRetryMs);
        return;
      }
      const writing = first.review === null;
      setState({ status: "ok", breakdown: first, writing });
      if (!writing) return;
      const second = await fetchBreakdown(matchId, riotId, true);
      if (!still()) return;
      const reviewed = second.status === "ok" ? readBreakdown(second.data) : null;
      setState((s) => ({ ...s, breakdown: reviewed ?? s.breakdown, writing: false }));
    };
    void run();
    return () => clearTimeout(timer);
  }, [matchId, riotId, attempt, begin]);
  const retry = () =>
    new Promise<boolean>((answered) => {
      retried.current = answered;
      setAttempt((n) => n + 1);
    });
  return { ...state, retry };
}

const waitingTexts: Record<LoadStatus, string> = {
  loading: "Loading the match from Riot…",
  pending:
    "Riot hasn't published this match yet. It usually takes a minute or two after the game " +
    "ends; this page checks again on its own.",
  error: "Couldn't load this match. Check your connection and try again.",
  unreadable: "Couldn't load this match. Check your connection and try again.",
  ok: "Couldn't load this match. Check your connection and try again.",
};

export function MatchReview(props: MatchReviewProps) {
  const board = useScoreboard(props.matchId);
  const { status, breakdown, writing, retry } = useBreakdown(props.matchId, props.riotId);
  const top = useRef<HTMLDivElement>(null);
  // A match opened from far down the list starts at the top of its review.
  useEffect(() => top.current?.scrollIntoView?.({ block: "start" }), [props.matchId]);

  if (status !== "ok" || !breakdown) {
    return (
      <div class="review-page" ref={top}>
        <section class="card bd-waiting">
          <button type="button" class="link" onClick={props.onBack}>
            ‹ Matches
          </button>
          {status === "error" ? (
            <StatsUnreachableNotice retry={retry} />
          ) : (
            <p class="muted">{waitingTexts[status]}</p>
          )}
        </section>
      </div>
    );
  }
  const { facts } = breakdown;
  return (
    <div class="review-page" ref={top}>
      <Boundary
        what="this game's summary"
        extra={
          <button type="button" class="link" onClick={props.onBack}>
            ‹ Matches
          </button>
        }
      >
        <Hero facts={facts} data={props.data} onBack={props.onBack} />
      </Boundary>
      <Boundary what="this game's figures">
        <div class="bd-stats">
          {reviewTiles(facts).map((tile) => (
            <ReviewStatTile key={tile.label} {...tile} />
          ))}
        </div>
      </Boundary>
      <Boundary what="the scoreboard">
        <section class="card">
          <div class="card-header">
            <h2>Scoreboard</h2>
            <span class="muted small">Click a player for more stats</span>
          </div>
          {board ? (
            <Scoreboards board={board} me={props.riotId} data={props.data} />
          ) : (
            <p class="muted">Loading the scoreboard from Riot…</p>
          )}
        </section>
      </Boundary>
      <div class="bd-pair">
        <Boundary what="your performance">
          <GamePerformanceCard
            championId={facts.champion.id}
            position={facts.position}
            queueId={facts.queueId}
            line={{
              durationMin: facts.durationMin,
              cs: facts.stats.cs,
              visionScore: facts.stats.visionScore,
              damage: facts.stats.damage,
              kills: facts.stats.kills,
              deaths: facts.stats.deaths,
              assists: facts.stats.assists,
            }}
          />
        </Boundary>
        <Boundary what="your habits">
          <HabitsCard habits={breakdown.habits} />
        </Boundary>
      </div>
      <Boundary what="the coach's review">
        <CoachReviewCard breakdown={breakdown} writing={writing} />
      </Boundary>
      <div class="bd-more">
        <Boundary what="the gold chart">
          <GoldCard facts={facts} />
        </Boundary>
        <Boundary what="your deaths">
          <DeathsCard facts={facts} />
        </Boundary>
        <Boundary what="the objectives">
          <ObjectivesCard facts={facts} />
        </Boundary>
      </div>
    </div>
  );
}
