// Champion select's ranked lists: the suggested champions for the role, the counters and the
// bans, each a card of its own, and in ARAM the bench.
import type { ComponentChildren } from "preact";
import { Boundary } from "../shared/ui/errorBoundary";
import { figure, formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";
import {
  type ChampionData,
  type StaticData,
  championIconUrl,
} from "../shared/staticData/staticData";
import { minStatGames } from "../shared/stats/statsApi";
import { statsUnreachableText } from "../shared/stats/statsRequest";
import { type Suggestions, roleWord, winRateBarWidth } from "./champSelectModel";
import type { AramBenchRow, PickSuggestion } from "./pickAdvice";

function ListHead(props: { title: string; subtitle?: string }) {
  return (
    <div class="cs-list-head">
      <h3>{props.title}</h3>
      {props.subtitle && <span class="muted small">{props.subtitle}</span>}
    </div>
  );
}

/** One entry of a ranked champion list: place, icon, name with its bar, and the figures. */
function RankedEntry(props: {
  rank: number;
  champion: ChampionData;
  data: StaticData;
  class?: string;
  name: ComponentChildren;
  winRate: number | null;
  children: ComponentChildren;
}) {
  const { champion, data, winRate } = props;
  return (
    <li class={props.class}>
      <span class="cs-rank">{props.rank}</span>
      <img src={championIconUrl(data.version, champion.id)} width={36} height={36} alt="" />
      <div class="cs-who">
        <span class="cs-name">{props.name}</span>
        {winRate !== null && (
          <span class="cs-bar">
            <span style={{ width: winRateBarWidth(winRate) }} />
          </span>
        )}
      </div>
      <div class="cs-num">{props.children}</div>
    </li>
  );
}

const gamesText = (games: number) =>
  games === 1 ? "1 game" : `${formatCount(figure(games) ?? 0)} games`;

interface PickListProps {
  title: string;
  subtitle?: string;
  items: PickSuggestion[];
  data: StaticData;
  loading?: boolean;
  /** The list's request failed: it is empty for want of the service. */
  unreachable?: boolean;
}

/** A list of suggested champions, as a card of its own: a throw in it leaves the others. */
export function PickListCard(props: PickListProps) {
  return (
    <Boundary what="this list">
      <PickList {...props} />
    </Boundary>
  );
}

function PickList(props: PickListProps) {
  const { items, data } = props;
  return (
    <section class="card cs-list">
      <ListHead title={props.title} subtitle={props.subtitle} />
      {items.length === 0 ? (
        <p class="muted small">
          {props.loading
            ? "Loading…"
            : props.unreachable
              ? statsUnreachableText
              : "Not enough games yet."}
        </p>
      ) : (
        <ol>
          {items.map((item, i) => {
            const champion = data.championsByKey.get(item.championId);
            if (!champion) return null;
            return (
              <RankedEntry
                key={item.championId}
                rank={i + 1}
                champion={champion}
                data={data}
                name={champion.name}
                winRate={item.winRate}
              >
                <b>{item.note}</b>
                <span>{gamesText(item.games)}</span>
              </RankedEntry>
            );
          })}
        </ol>
      )}
    </section>
  );
}

export function AramBenchCard(props: { options: AramBenchRow[]; data: StaticData }) {
  const { options, data } = props;
  const current = options.find((o) => o.current);
  return (
    <section class="card cs-list">
      <ListHead title="ARAM bench" subtitle="Best win rate first" />
      <ol>
        {options.map((option, i) => {
          const champion = data.championsByKey.get(option.championId);
          if (!champion) return null;
          const enough = option.games >= minStatGames;
          const better = !option.current && !!current && enough && option.winRate > current.winRate;
          const name = (
            <>
              {champion.name}
              {option.current && <span class="cs-tag">Yours</span>}
              {better && <span class="cs-tag up">Swap</span>}
            </>
          );
          return (
            <RankedEntry
              key={option.championId}
              rank={i + 1}
              champion={champion}
              data={data}
              class={option.current ? "current" : better ? "better" : undefined}
              name={name}
              winRate={enough ? option.winRate : null}
            >
              <b>{enough ? `${formatPercentMathRound(option.winRate)} WR` : "—"}</b>
              <span>{enough ? `${formatCount(option.games)} games` : "not enough games"}</span>
            </RankedEntry>
          );
        })}
      </ol>
    </section>
  );
}

/** The lists for a role: the player's own picks, strong picks, counters to the lane opponent,
 * and the bans (those that protect the hovered champion while the player has not locked). */
export function RoleLists(props: {
  data: StaticData;
  suggestions: Suggestions;
  loading: boolean;
  position: string;
  opponent: ChampionData | undefined;
  /** The hovered champion, with the bans that protect it. */
  protect: { champion: ChampionData; bans: PickSuggestion[] } | null;
}) {
  const { data, suggestions, loading, position, opponent, protect } = props;
  const { unreachable } = suggestions;
  const word = roleWord(position);
  return (
    <>
      {suggestions.yours.length > 0 && (
        <PickListCard
          title={`Your ${word} picks`}
          subtitle="Your last 20 games"
          items={suggestions.yours}
          data={data}
        />
      )}
      {position && (
        <PickListCard
          title={`Strong ${word} picks`}
          subtitle="This patch"
          items={suggestions.strong}
          data={data}
          loading={loading}
          unreachable={unreachable}
        />
      )}
      {opponent && (
        <PickListCard
          title={`Counters to ${opponent.name}`}
          subtitle="Lane win rate"
          items={suggestions.counters}
          data={data}
          loading={loading}
          unreachable={unreachable}
        />
      )}
      {protect ? (
        <PickListCard
          title={`Bans that protect ${protect.champion.name}`}
          subtitle="What beats you"
          items={protect.bans}
          data={data}
          loading={loading}
        />
      ) : (
        <PickListCard
          title="Ban targets"
          subtitle="Strong and popular"
          items={suggestions.bans}
          data={data}
          loading={loading}
          unreachable={unreachable}
        />
      )}
    </>
  );
}
