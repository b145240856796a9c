// The review of one finished game: the facts of the player's game, the coach's written review,
// the habits across reviewed games, the scoreboard, the gold chart with its turning point, the
// deaths and the objectives. Two loops read the statistics service until it has the game.
import { useEffect, useRef, useState } from "preact/hooks";
import { Icon } from "../shared/blocks";
import { Boundary } from "../shared/errorBoundary";
import { formatPlain } from "../shared/numberFormats";
import { type StaticData, championIconUrl, championSplashUrl } from "../shared/staticData";
import { fetchBreakdown, fetchMatch } from "../shared/statsApi";
import { StatsUnreachableNotice } from "../shared/tryAgain";
import type { Breakdown, MatchBoard, MatchFacts } from "../shared/statsTypes";
import { GoldChart } from "./goldChart";
import { findTurningPoint, summarizeKeyEvents } from "./goldChartModel";
import {
  type ReviewTile,
  deathTrackPlace,
  formatClock,
  formatDelta,
  kdaRatio,
  killerText,
  lostWhileDeadText,
  meterWidth,
  objectiveRows,
  objectiveShares,
  positionName,
  queueName,
  readBreakdown,
  reviewStatusText,
  reviewTiles,
  unspentGoldText,
} from "./matchReviewModel";
import { GamePerformanceCard } from "./performanceCards";
import { Scoreboards } from "./scoreboards";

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
  useEffect(() => {
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    setBoard(null);
    const run = async () => {
      const answer = await fetchMatch(matchId);
      if (stopped) return;
      if (answer.status === "ok" && isBoard(answer.data)) return setBoard(answer.data);
      timer = setTimeout(run, answer.status === "pending" ? pendingRetryMs : errorRetryMs);
    };
    void run();
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [matchId]);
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
  useEffect(() => {
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A retry keeps the failure on screen until the new answer comes.
    if (!retried.current) setState({ status: "loading", breakdown: null, writing: false });
    const run = async () => {
      const answer = await fetchBreakdown(matchId, riotId, false);
      if (stopped) return;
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
      if (stopped) return;
      const reviewed = second.status === "ok" ? readBreakdown(second.data) : null;
      setState((s) => ({ ...s, breakdown: reviewed ?? s.breakdown, writing: false }));
    };
    void run();
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [matchId, riotId, attempt]);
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

export function ReviewStatTile(props: ReviewTile) {
  const { meter, sub, tone } = props;
  return (
    <div class={tone ? `stat-tile ${tone}` : "stat-tile"}>
      <div class="stat-label">{props.label}</div>
      <div class="stat-value">{props.value}</div>
      {meter !== undefined && (
        <div class="dt-meter">
          <span style={{ width: `${meterWidth(meter)}%` }} />
        </div>
      )}
      {sub !== undefined && sub !== "" && <div class="stat-sub">{sub}</div>}
    </div>
  );
}

function Hero(props: { facts: MatchFacts; data: StaticData; onBack: () => void }) {
  const { facts, data } = props;
  const known = data.championsByKey.get(facts.champion.id);
  const opponent = facts.opponent ? data.championsByKey.get(facts.opponent.id) : undefined;
  const position = positionName(facts.position);
  const { kills, deaths, assists } = facts.stats;
  const result = facts.win ? "win" : "loss";
  return (
    <section class={`bd-hero ${result}`}>
      {known && <img class="bd-splash" src={championSplashUrl(known.id)} alt="" />}
      <div class="bd-hero-content">
        <button type="button" class="bd-back" aria-label="Back to matches" onClick={props.onBack}>
          ‹ Matches
        </button>
        <div class="bd-hero-main">
          {known && (
            <img
              class="bd-champ"
              src={championIconUrl(data.version, known.id)}
              width={72}
              height={72}
              alt=""
            />
          )}
          <div class="bd-hero-text">
            <div class={`bd-result ${result}`}>{facts.win ? "Victory" : "Defeat"}</div>
            <h1 class="bd-title">{facts.champion.name}</h1>
            <div class="bd-chips">
              <span>{queueName(facts.queueId)}</span>
              {position && <span>{position}</span>}
              <span>{Math.round(facts.durationMin)} min</span>
              {opponent && (
                <span class="bd-vs">
                  vs{" "}
                  <img
                    src={championIconUrl(data.version, opponent.id)}
                    width={18}
                    height={18}
                    alt=""
                  />{" "}
                  {opponent.name}
                </span>
              )}
            </div>
          </div>
          <div class="bd-kda">
            <div class="bd-kda-line">
              {formatPlain(kills)}
              <span class="slash"> / </span>
              <span class="deaths">{formatPlain(deaths)}</span>
              <span class="slash"> / </span>
              {formatPlain(assists)}
            </div>
            <div class="bd-kda-sub">{kdaRatio(kills, deaths, assists)} KDA</div>
          </div>
        </div>
      </div>
    </section>
  );
}

function HabitsCard(props: { habits: Breakdown["habits"] }) {
  return (
    <section class="card">
      <div class="card-header">
        <h2>Your habits</h2>
      </div>
      {props.habits.length > 0 ? (
        <ul class="habits">
          {props.habits.map((habit, i) => (
            <li key={i}>
              <span>{habit.text}</span>
              <span
                class="habit-count"
                title={`${formatPlain(habit.games)} of the last ${formatPlain(habit.of)} reviewed games`}
              >
                {formatPlain(habit.games)}/{formatPlain(habit.of)}
              </span>
            </li>
          ))}
        </ul>
      ) : (
        <p class="muted small">
          Habits show up after a few reviewed games: patterns that keep repeating across them.
        </p>
      )}
    </section>
  );
}

function CoachReviewCard(props: { breakdown: Breakdown; writing: boolean }) {
  const { review, reviewStatus } = props.breakdown;
  return (
    <section class="card review">
      <div class="card-header">
        <h2>
          <span class="review-spark">
            <Icon name="sparkle" size={16} />
          </span>
          Coach's review
        </h2>
      </div>
      {review ? (
        <>
          <p class="review-headline">{review.headline}</p>
          <p class="review-why">{review.whyResult}</p>
          <div class="review-columns">
            <ReviewColumn kind="hurt" title="What hurt" points={review.hurt} />
            {review.helped.length > 0 && (
              <ReviewColumn kind="helped" title="What helped" points={review.helped} />
            )}
          </div>
          <div class="review-focus">
            <span class="review-focus-label">Focus next game</span>
            {review.focusNext}
          </div>
        </>
      ) : props.writing ? (
        <div class="review-loading">
          <span class="spinner" />
          Writing your review… this takes up to a minute.
        </div>
      ) : (
        <p class="muted">{reviewStatusText(reviewStatus)}</p>
      )}
    </section>
  );
}

function ReviewColumn(props: {
  kind: "hurt" | "helped";
  title: string;
  points: { point: string; evidence: string }[];
}) {
  return (
    <div class={`review-col ${props.kind}`}>
      <h3>{props.title}</h3>
      {props.points.map((entry, i) => (
        <div key={i} class="review-point">
          <b>{entry.point}</b>
          <span>{entry.evidence}</span>
        </div>
      ))}
    </div>
  );
}

function GoldCard(props: { facts: MatchFacts }) {
  const { facts } = props;
  const turning = findTurningPoint(facts);
  return (
    <section class="card bd-gold">
      <div class="card-header">
        <h2>Gold over time</h2>
      </div>
      {turning && (
        <p class="turning-line">
          <span class={`turning-dot ${facts.win ? "win" : "loss"}`} />
          <b>
            Turning point · {formatClock(turning.from)}–{formatClock(turning.to)}
          </b>
          <span class="muted">
            {" "}
            Team gold {formatDelta(turning.before)} → {formatDelta(turning.after)}
            {turning.events.length > 0 && ` · ${summarizeKeyEvents(turning.events)}`}
          </span>
        </p>
      )}
      <GoldChart facts={facts} highlight={turning} />
    </section>
  );
}

function DeathsCard(props: { facts: MatchFacts }) {
  const { facts } = props;
  const { deaths } = facts;
  return (
    <section class="card bd-deaths">
      <div class="card-header">
        <h2>Deaths</h2>
        <span class="bd-count">{deaths.length}</span>
      </div>
      {deaths.length === 0 ? (
        <p class="muted">You didn't die this game.</p>
      ) : (
        <>
          <div class="death-track" aria-hidden="true">
            {deaths.map((death, i) => (
              <span
                key={i}
                class="death-track-dot"
                style={{ left: `${deathTrackPlace(death.time, facts.durationMin)}%` }}
              />
            ))}
            <span class="death-track-label start">0:00</span>
            <span class="death-track-label end">{Math.round(facts.durationMin)}:00</span>
          </div>
          <ul class="death-list">
            {deaths.map((death, i) => (
              <li key={i}>
                <span class="death-time">{death.time}</span>
                <span class="death-what">{killerText(death)}</span>
                <span class="death-tags">
                  <span>{death.area}</span>
                  {death.levelDiff < 0 && (
                    <span class="warn">{formatPlain(-death.levelDiff)} lvl down</span>
                  )}
                </span>
              </li>
            ))}
          </ul>
        </>
      )}
      {facts.objectivesLostWhileDead.length > 0 && (
        <div class="bd-note bad">
          <b>Lost while you were dead</b>
          {lostWhileDeadText(facts)}
        </div>
      )}
      {facts.unspentGold.length > 0 && (
        <div class="bd-note">
          <b>Unspent gold</b>
          {unspentGoldText(facts)}
        </div>
      )}
    </section>
  );
}

function ObjectivesCard(props: { facts: MatchFacts }) {
  const { ally, enemy } = props.facts.objectives;
  return (
    <section class="card bd-objectives">
      <div class="card-header">
        <h2>Objectives</h2>
      </div>
      <div class="obj-legend">
        <span class="ally">Your team</span>
        <span class="enemy">Enemy</span>
      </div>
      {objectiveRows.map((row) => {
        const shares = objectiveShares(ally[row.key], enemy[row.key]);
        return (
          <div key={row.key} class="obj-row">
            <span class="obj-num">{formatPlain(ally[row.key])}</span>
            <span class="obj-bar">
              {shares.ally > 0 && <span class="ally" style={{ width: `${shares.ally}%` }} />}
              {shares.enemy > 0 && <span class="enemy" style={{ width: `${shares.enemy}%` }} />}
            </span>
            <span class="obj-num">{formatPlain(enemy[row.key])}</span>
            <span class="obj-label">{row.label}</span>
          </div>
        );
      })}
    </section>
  );
}
