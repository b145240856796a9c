// The cards of a game's review: the game's summary and its figures, the habits across reviewed
// games, the coach's written review, the gold chart with its turning point, the deaths and the
// objectives.
import { Icon } from "../shared/ui/blocks";
import { formatPlain } from "../shared/ui/numberFormats";
import {
  championIconUrl,
  championSplashUrl,
  type StaticData,
} from "../shared/staticData/staticData";
import type { Breakdown, MatchFacts } from "../shared/stats/matchTypes";
import { formatClock } from "./formats";
import { GoldChart } from "./goldChart";
import { findTurningPoint, summarizeKeyEvents } from "./goldChartModel";
import {
  deathTrackPlace,
  formatDelta,
  kdaRatio,
  killerText,
  lostWhileDeadText,
  meterWidth,
  objectiveRows,
  objectiveShares,
  positionName,
  queueName,
  reviewStatusText,
  type ReviewTile,
  unspentGoldText,
} from "./matchReviewModel";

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

export function Hero(props: { facts: MatchFacts; data: StaticData; onBack: () => void }) {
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

export function HabitsCard(props: { habits: Breakdown["habits"] }) {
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

export function CoachReviewCard(props: { breakdown: Breakdown; writing: boolean }) {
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

export function GoldCard(props: { facts: MatchFacts }) {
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

export function DeathsCard(props: { facts: MatchFacts }) {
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

export function ObjectivesCard(props: { facts: MatchFacts }) {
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
