// Any player's profile as a modal sheet over the main window: account, ranks with peaks,
// mastery, a summary of the recent games, recent form, performance and recent champions.
import { createPortal } from "preact/compat";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import {
  getHistoryByPuuid,
  getRanksByPuuid,
  getSummonerByPuuid,
  lookupPuuid,
  type CurrentSummoner,
  type GameRecord,
  type RankedQueue,
} from "../shared/stats/matchHistory";
import { championIconUrl, profileIconUrl, type StaticData } from "../shared/staticData/staticData";
import { PlayerName } from "../shared/ui/blocks";
import { Boundary } from "../shared/ui/errorBoundary";
import { formatRiotId, type RiotId } from "../shared/ui/riotId";
import { fetchMastery } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import { StatsUnreachableNotice, useStatsAnswer } from "../shared/stats/tryAgain";
import { useLoad } from "../shared/ui/useLoad";
import type { MasteryEntry } from "../shared/stats/statsTypes";
import {
  formatCount,
  formatFixed,
  formatPercentMathRound,
  formatPlain,
  formatPoints,
} from "../shared/ui/numberFormats";
import { championRecords, summarizeGames, type ChampionRecord } from "./historyStats";
import { isIconId } from "./formats";
import { PerformanceCard, usePerformanceScores } from "./performanceCards";
import { RankBadges, StatTile } from "./rankBadges";

/** Who a profile sheet shows; the champion, when given, is highlighted. */
export interface PlayerRef extends RiotId {
  championId?: number;
}

export const profileGameCount = 30;
export const formDotCount = 10;
const topRecordCount = 5;

export const profileLoadError = "Couldn't load this player. The League client needs to be open.";

interface LoadedProfile {
  summoner: CurrentSummoner | null;
  ranks: RankedQueue[];
  games: GameRecord[];
}

const oneDecimal = (n: number) => formatFixed(n, 1);

export function MasteryCard(props: {
  mastery: MasteryEntry[];
  data: StaticData;
  current?: number;
}) {
  const { data } = props;
  return (
    <section class="card">
      <div class="card-header">
        <h2>Most played</h2>
        <span class="small muted">All time, by mastery</span>
      </div>
      <ul class="mastery-row">
        {/* Every entry, in the order received: neither sorted nor cut. */}
        {props.mastery.map((entry, i) => {
          const champion = entry ? data.championsByKey.get(entry.championId) : undefined;
          if (!champion) return null;
          return (
            <li key={i} class={entry.championId === props.current ? "current" : undefined}>
              <img src={championIconUrl(data.version, champion.id)} width={40} height={40} alt="" />
              <span class="mastery-name">{champion.name}</span>
              <span class="small muted">
                Lv {formatPlain(entry.level)} · {formatPoints(entry.points)}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

/** Loads the account chain and the mastery of a player; answers of an older load are dropped. */
function useProfile(name: string, tag: string) {
  const chain = async (): Promise<LoadedProfile> => {
    const puuid = await lookupPuuid(name, tag);
    const [summoner, ranks, games] = await Promise.all([
      getSummonerByPuuid(puuid).catch(() => null),
      getRanksByPuuid(puuid).catch((): RankedQueue[] => []),
      getHistoryByPuuid(puuid, profileGameCount),
    ]);
    return { summoner, ranks, games };
  };
  const { outcome } = useLoad(chain, [name, tag]);
  const profile = outcome?.ok ? outcome.value : null;
  const error = outcome?.ok === false ? profileLoadError : null;
  const [answer, retryMastery] = useStatsAnswer(() => fetchMastery(`${name}#${tag}`), [name, tag]);
  const mastery = isUnreachable(answer)
    ? ("unreachable" as const)
    : Array.isArray(answer)
      ? answer
      : null;
  return { profile, error, mastery, retryMastery };
}

function RecentChampions(props: { games: GameRecord[]; player: PlayerRef; data: StaticData }) {
  const { games, player, data } = props;
  const records = championRecords(games);
  const summary = summarizeGames(games);
  const current =
    player.championId !== undefined ? data.championsByKey.get(player.championId) : undefined;
  const currentRecord = records.find((r) => r.championId === player.championId);
  const losses = (r: ChampionRecord) => r.games - r.wins;
  return (
    <section class="card">
      <div class="card-header">
        <h2>Last {summary.games} games</h2>
        {current && (
          <span class="small muted">
            {currentRecord
              ? `${currentRecord.wins}W ${losses(currentRecord)}L on ${current.name} recently`
              : `First recent game on ${current.name}`}
          </span>
        )}
      </div>
      <ul class="champ-records">
        {records.slice(0, topRecordCount).map((r) => {
          const champion = data.championsByKey.get(r.championId);
          if (!champion) return null;
          return (
            <li
              key={r.championId}
              class={r.championId === player.championId ? "current" : undefined}
            >
              <img src={championIconUrl(data.version, champion.id)} width={28} height={28} alt="" />
              <span>{champion.name}</span>
              <span class="small muted">
                {r.wins}W {losses(r)}L · {formatPercentMathRound(r.wins / r.games)} ·{" "}
                {oneDecimal(r.kda)} KDA
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

function RecentGames(props: { games: GameRecord[]; player: PlayerRef; data: StaticData }) {
  const { games } = props;
  const summary = summarizeGames(games);
  const performance = usePerformanceScores(games);
  if (summary.games === 0) return <p class="muted">No recent games on this account.</p>;
  const form = games.filter((g) => g.counted).slice(0, formDotCount);
  const averages = [summary.avgKills, summary.avgDeaths, summary.avgAssists];
  return (
    <>
      <div class="stat-row">
        <StatTile
          label={`Last ${summary.games} games`}
          value={formatPercentMathRound(summary.winRate)}
          sub={`${summary.wins}W ${summary.games - summary.wins}L`}
        />
        <StatTile
          label="KDA"
          value={formatFixed(summary.kda, 2)}
          sub={averages.map(oneDecimal).join(" / ")}
        />
        <StatTile label="CS / min" value={oneDecimal(summary.csPerMin)} />
        <StatTile label="Damage / min" value={formatCount(summary.damagePerMin)} />
      </div>
      <div class="sheet-form" aria-label={`Last ${form.length} games`}>
        <span class="small muted">Recent form</span>
        {form.map((g) => (
          <span
            key={g.gameId}
            class={`form-dot ${g.win ? "win" : "loss"}`}
            title={g.win ? "Win" : "Loss"}
          />
        ))}
      </div>
      <PerformanceCard {...performance} />
      <RecentChampions {...props} />
    </>
  );
}

export function PlayerProfile(props: { player: PlayerRef; data: StaticData; onClose: () => void }) {
  const { player, data, onClose } = props;
  const { profile, error, mastery, retryMastery } = useProfile(player.name, player.tag);
  const anchor = useRef<HTMLSpanElement>(null);
  const [host, setHost] = useState<Element | null>(null);
  useLayoutEffect(() => setHost(anchor.current?.closest(".app-shell") ?? null), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const riotId = formatRiotId(player);
  const summoner = profile?.summoner ?? null;
  let body;
  if (error !== null) body = <p class="muted">{error}</p>;
  else if (!profile) body = <p class="muted">Loading their profile…</p>;
  else {
    body = (
      <>
        {profile.ranks.length > 0 && (
          <Boundary what="their ranks" look="line">
            <RankBadges ranks={profile.ranks} showPeaks />
          </Boundary>
        )}
        {mastery === "unreachable" ? (
          <section class="card">
            <div class="card-header">
              <h2>Most played</h2>
            </div>
            <StatsUnreachableNotice retry={retryMastery} />
          </section>
        ) : (
          mastery &&
          mastery.length > 0 && (
            <Boundary what="their most played champions">
              <MasteryCard mastery={mastery} data={data} current={player.championId} />
            </Boundary>
          )
        )}
        <Boundary what="their recent games">
          <RecentGames games={profile.games} player={player} data={data} />
        </Boundary>
      </>
    );
  }
  const sheet = (
    <div class="sheet-backdrop" onClick={onClose}>
      <div
        class="sheet"
        role="dialog"
        aria-modal="true"
        aria-label={riotId}
        onClick={(event) => event.stopPropagation()}
      >
        <div class="sheet-head">
          {summoner && isIconId(summoner.profileIconId) && (
            <img
              class="profile-icon"
              src={profileIconUrl(data.version, summoner.profileIconId)}
              width={52}
              height={52}
              alt=""
            />
          )}
          <div class="sheet-title">
            <PlayerName name={player.name} tag={player.tag} class="profile-name" />
            {summoner && isIconId(summoner.summonerLevel) && (
              <div class="small muted">Level {summoner.summonerLevel}</div>
            )}
          </div>
          <button type="button" class="plain sheet-close" aria-label="Close" onClick={onClose}>
            ✕
          </button>
        </div>
        {body}
      </div>
    </div>
  );
  // The sheet is drawn at the window's root: inside a card, whose backdrop filter holds fixed
  // boxes, it would cover only that card.
  return (
    <>
      <span ref={anchor} hidden />
      {host ? createPortal(sheet, host) : sheet}
    </>
  );
}
