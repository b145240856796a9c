// The Home tab's insights card: where the player dies, how they recall and how wide their
// champion pool is, from the statistics service's analysis of their recent games.
import { useState } from "preact/hooks";
import { Segmented } from "../shared/ui/blocks";
import { roleWord } from "../shared/game/positions";
import { type StaticData, championIconUrl, riftMapUrl } from "../shared/staticData/staticData";
import { fetchInsights, fetchPool } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import { StatsUnreachableNotice, statsLoading, useStatsAnswer } from "../shared/stats/tryAgain";
import type { Insights, PoolAdvice } from "../shared/stats/statsTypes";
import {
  figure,
  formatCount,
  formatPercentMathRound,
  formatPlain,
} from "../shared/ui/numberFormats";
import { listOf } from "./formats";
import {
  deathDots,
  deathPatternText,
  formatInsightClock,
  recallRows,
  recallSentence,
} from "./insightsModel";

type InsightsView = "deaths" | "recalls" | "pool";

const views = [
  { value: "deaths", label: "Deaths" },
  { value: "recalls", label: "Recalls" },
  { value: "pool", label: "Pool" },
] as const;

/** An answer still awaited, the record, null for none, or "unreachable" when the request
 * failed. */
type Loaded<T> = T | null | typeof statsLoading | "unreachable";

/** A loaded answer as the card reads it: a record, or null for anything else it got. */
function loadedRecord<T>(answer: unknown): Loaded<T> {
  if (answer === statsLoading) return statsLoading;
  if (isUnreachable(answer)) return "unreachable";
  return answer && typeof answer === "object" ? (answer as T) : null;
}

export interface InsightsCardProps {
  /** The player's Riot ID; null when the client names none, and nothing is asked then. */
  riotId: string | null;
  main: number | null;
  role: string;
  data: StaticData;
}

export function InsightsCard(props: InsightsCardProps) {
  const [view, setView] = useState<InsightsView>("deaths");
  const { riotId } = props;
  // The insights of the Riot ID before stay while a new one is read.
  const asked = riotId === null ? null : () => fetchInsights(riotId);
  const [answer, retry] = useStatsAnswer(asked, [riotId], { keep: true });
  const insights = loadedRecord<Insights>(answer);

  return (
    <section class="card insights">
      <div class="card-header">
        <h2>Insights</h2>
        <Segmented value={view} options={views} onChange={setView} />
      </div>
      <InsightsBody view={view} insights={insights} retry={retry} {...props} />
    </section>
  );
}

type BodyProps = InsightsCardProps & {
  view: InsightsView;
  insights: Loaded<Insights>;
  retry: () => Promise<boolean>;
};

function InsightsBody(props: BodyProps) {
  const { view, insights } = props;
  if (view === "pool") return <PoolInsight main={props.main} role={props.role} data={props.data} />;
  if (insights === statsLoading) {
    return (
      <p class="muted small">Reading your recent games… the first time takes up to a minute.</p>
    );
  }
  if (insights === "unreachable") return <StatsUnreachableNotice retry={props.retry} />;
  if (insights === null || !((figure(insights.games) ?? 0) > 0)) {
    return <p class="muted small">Insights appear after a few Summoner's Rift games.</p>;
  }
  if (view === "deaths") return <DeathsInsight insights={insights} data={props.data} />;
  return <RecallsInsight insights={insights} />;
}

export function DeathsInsight(props: { insights: Insights; data: StaticData }) {
  const { insights } = props;
  const dots = deathDots(insights);
  const count = listOf(insights.deaths).length;
  const pattern = deathPatternText(insights);
  return (
    <div class="insight-deaths">
      <div class="minimap" role="img" aria-label={`${count} deaths on the map`}>
        <img src={riftMapUrl(props.data.version)} alt="" />
        {dots.map((dot, i) => (
          <span
            key={i}
            class={`death-dot ${dot.phase}`}
            title={dot.title}
            style={{ left: `${dot.left}%`, top: `${dot.top}%` }}
          />
        ))}
      </div>
      <div class="insight-text">
        <div class="insight-big">{count}</div>
        <div class="muted small">deaths in your last {formatPlain(insights.games)} games</div>
        {pattern ? (
          <p>
            <b>{pattern.percent}</b> of them were in <b>{pattern.area}</b>
            {pattern.phase && ` ${pattern.phase}`}.
          </p>
        ) : (
          <p class="muted">No single spot stands out: your deaths are spread across the map.</p>
        )}
        <div class="dot-legend muted small">
          {(["early", "mid", "late"] as const).map((phase) => (
            <span key={phase}>
              <span class={`death-dot ${phase}`} /> {phase}
            </span>
          ))}
        </div>
      </div>
    </div>
  );
}

export function RecallsInsight(props: { insights: Insights }) {
  const rows = recallRows(props.insights);
  if (!rows) {
    return <p class="muted small">Recalls show up once a few games have been analyzed.</p>;
  }
  return (
    <div class="insight-recalls">
      {rows.map((row) => (
        <div key={row.label} class="recall-row">
          <span class="recall-label">{row.label}</span>
          <span class="recall-bar">
            <span style={{ width: `${row.fill}%` }} />
          </span>
          <span class="recall-num">
            <b>{formatInsightClock(row.minute)}</b> first back · {formatCount(row.gold)}g
          </span>
        </div>
      ))}
      <p>{recallSentence(props.insights.recalls)}</p>
    </div>
  );
}

export function PoolInsight(props: { main: number | null; role: string; data: StaticData }) {
  const { main, role, data } = props;
  const asked = main === null || role === "" ? null : () => fetchPool(main, role);
  const [answer, retry] = useStatsAnswer(asked, [main, role]);
  const advice = loadedRecord<PoolAdvice>(answer);

  if (advice === statsLoading) return <p class="muted small">Looking at matchups…</p>;
  if (advice === "unreachable") return <StatsUnreachableNotice retry={retry} />;
  const champion = main === null ? undefined : data.championsByKey.get(main);
  if (!champion || advice === null) {
    return <p class="muted small">Play a few games in one role and pool advice appears here.</p>;
  }
  const weakTo = listOf(advice.weakTo);
  if (weakTo.length === 0) {
    return (
      <p class="muted small">
        {champion.name} doesn't have a clearly losing matchup in {roleWord(role, "this role")} right
        now.
      </p>
    );
  }
  const picks = listOf(advice.picks);
  const icon = (key: number, size: number) => {
    const known = data.championsByKey.get(key);
    if (!known) return null;
    return (
      <img
        src={championIconUrl(data.version, known.id)}
        width={size}
        height={size}
        alt={known.name}
        title={known.name}
      />
    );
  };
  return (
    <div class="insight-pool">
      <div class="pool-weak">
        <span class="muted small">{champion.name} struggles into</span>
        <div class="pool-icons">
          {weakTo.map((weak, i) => (
            <div
              key={i}
              class="pool-weak-one"
              title={`${formatPercentMathRound(weak.winRate)} win rate`}
            >
              {icon(weak.opponentId, 26)}
              <span class="muted tiny">{formatPercentMathRound(weak.winRate)}</span>
            </div>
          ))}
        </div>
      </div>
      {picks.length > 0 ? (
        <ol class="pool-picks">
          {picks.map((pick, i) => (
            <li key={i}>
              {icon(pick.championId, 36) ?? <span />}
              <span class="pool-name">{data.championsByKey.get(pick.championId)?.name ?? ""}</span>
              <span class="cs-num">
                <b class="wr-up">{formatPercentMathRound(pick.score)}</b>
                into those
              </span>
            </li>
          ))}
        </ol>
      ) : (
        <p class="muted small">No champion has enough games into those matchups yet.</p>
      )}
    </div>
  );
}
