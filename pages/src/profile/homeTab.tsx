// The Home tab: the signed-in player, their ranks and form, what to work on, their LP over time
// and their recent matches, each finished one opening its review.
import { PlayerName } from "../shared/ui/blocks";
import { Boundary } from "../shared/ui/errorBoundary";
import {
  formatCount,
  formatFixed,
  formatPercentMathRound,
  formatPlain,
  kdaText,
  missingText,
} from "../shared/ui/numberFormats";
import { useState } from "preact/hooks";
import {
  type CurrentSummoner,
  type GameRecord,
  type RankedQueue,
  getCurrentRanks,
  getCurrentSummoner,
  getMyHistory,
  historyQueueName,
} from "../shared/stats/matchHistory";
import { type LpEntry, appendLpHistory, loadLpHistory } from "../shared/stats/lpTracking";
import { writeLog } from "../shared/host/pageLog";
import {
  type StaticData,
  championIconUrl,
  itemIconUrl,
  profileIconUrl,
} from "../shared/staticData/staticData";
import { textOf, thrownText } from "../shared/basics/records";
import { historyGameMode, surfacesOf } from "../shared/game/gameMode";
import { riotIdOf } from "../shared/ui/riotId";
import { usePoll } from "../shared/ui/usePoll";
import { buildTips, minTipGames } from "./coachingTips";
import { isIconId } from "./formats";
import { championRecords, countedGames, mainPosition, summarizeGames } from "./historyStats";
import { InsightsCard } from "./insights";
import { LpGraph } from "./lpGraph";
import { MatchReview } from "./matchReview";
import {
  lacksFairComparison,
  noFairComparisonText,
  PerformanceCard,
  ScorePill,
  usePerformanceScores,
} from "./performanceCards";
import { RankBadges, StatTile } from "./rankBadges";
import { championsNote, endedAt, isReviewable, timeAgo } from "./homeTabModel";
import "../shared/ui/pair.css";
import "./homeTab.css";

export const homePollMs = 60_000;
export const historyUnreadText =
  "Couldn't read your match history from the League client. Trying again in a minute.";
const soloQueue = "RANKED_SOLO_5x5";

const isSummoner = (value: unknown): value is CurrentSummoner =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as CurrentSummoner).puuid === "string";

export function HomeTab(props: { data: StaticData; refreshKey: string }) {
  const { data } = props;
  // Undefined until the first answer: "not read yet" is not "no client".
  const [summoner, setSummoner] = useState<CurrentSummoner | null | undefined>(undefined);
  const [ranks, setRanks] = useState<RankedQueue[]>([]);
  const [games, setGames] = useState<GameRecord[] | null>(null);
  // Whether the last read of the history failed: the games read before stay shown, and with none
  // read yet the cards say the history could not be read rather than that there are no games.
  const [historyFailed, setHistoryFailed] = useState(false);
  const [openMatch, setOpenMatch] = useState<GameRecord | null>(null);
  const [lpHistory, setLpHistory] = useState<LpEntry[]>(() => loadLpHistory());
  const performance = usePerformanceScores(games);
  const { scores } = performance;

  usePoll(
    async () => {
      try {
        const me = await getCurrentSummoner().catch(() => null);
        if (!isSummoner(me)) return setSummoner(null);
        setSummoner(me);
        const [nextRanks, nextGames] = await Promise.all([
          getCurrentRanks().catch(() => null),
          getMyHistory(me.puuid).catch((error: unknown) => {
            writeLog("INFO", `Home: reading the match history failed: ${thrownText(error)}`, true);
            return null;
          }),
        ]);
        // A failed read keeps what the last one read.
        if (nextRanks !== null) setRanks(Array.isArray(nextRanks) ? nextRanks : []);
        setHistoryFailed(nextGames === null);
        if (nextGames !== null) setGames(Array.isArray(nextGames) ? nextGames : []);
        const solo = Array.isArray(nextRanks)
          ? nextRanks.find((rank) => rank.queueType === soloQueue)
          : undefined;
        if (solo) {
          const entry = { at: Date.now(), tier: solo.tier, division: solo.division };
          setLpHistory(appendLpHistory({ ...entry, lp: solo.leaguePoints }));
        }
      } catch (error) {
        writeLog("ERROR", `Home: refreshing the page failed: ${thrownText(error)}`);
      }
    },
    homePollMs,
    [props.refreshKey],
  );

  if (summoner === undefined) {
    return (
      <section class="card">
        <p class="muted">Loading your profile from the League client…</p>
      </section>
    );
  }
  if (!summoner) {
    return (
      <section class="card">
        <p class="muted">Open the League client to see your match history, stats and tips.</p>
      </section>
    );
  }
  const riotId = riotIdOf(summoner);
  if (openMatch !== null && riotId !== null) {
    return (
      <MatchReview
        matchId={openMatch.matchId ?? ""}
        riotId={riotId}
        data={data}
        onBack={() => setOpenMatch(null)}
      />
    );
  }

  const list = games ?? [];
  const summary = summarizeGames(list);
  const role = games ? mainPosition(list) : "";
  const inRole = list.filter((g) => g.position === role);
  const main = role ? (championRecords(inRole)[0]?.championId ?? null) : null;
  const nameOf = (key: number) => data.championsByKey.get(key)?.name ?? "that champion";
  const tips = buildTips(list, nameOf).slice(0, 4);
  const fewGames = games !== null && countedGames(list).length < minTipGames;
  const topChampions = championRecords(list).slice(0, 6);
  const historyNote = games === null && historyFailed ? historyUnreadText : null;
  const championsCardNote =
    historyNote ?? championsNote(games, topChampions, (key) => data.championsByKey.has(key));

  return (
    <div class="home">
      <Boundary what="your profile">
        <ProfileCard summoner={summoner} ranks={ranks} version={data.version} />
      </Boundary>
      {summary.games > 0 && (
        <Boundary what="your recent form">
          <SummaryTiles summary={summary} />
        </Boundary>
      )}
      <div class="bd-pair">
        <Boundary what="your performance">
          <PerformanceCard {...performance} />
        </Boundary>
        <Boundary what="your ranked progress">
          <section class="card">
            <div class="card-header">
              <h2>Ranked progress</h2>
              <span class="small muted">Solo/Duo</span>
            </div>
            <LpGraph history={lpHistory} />
          </section>
        </Boundary>
      </div>
      <div class="bd-pair">
        <Boundary what="your tips">
          <section class="card work-on">
            <div class="card-header">
              <h2>What to work on</h2>
            </div>
            {tips.length > 0 ? (
              <ol class="tips">
                {tips.map((tip, i) => (
                  <li key={i}>
                    <strong>{tip.title}</strong>
                    <p class="muted">{tip.detail}</p>
                  </li>
                ))}
              </ol>
            ) : (
              <p class="muted">{tipsNote(historyNote, games === null, fewGames)}</p>
            )}
          </section>
        </Boundary>
        <Boundary what="your insights">
          <InsightsCard riotId={riotId} main={main} role={role} data={data} />
        </Boundary>
      </div>
      <div class="home-columns">
        <Boundary what="your recent matches">
          <section class="card">
            <div class="card-header">
              <h2>Recent matches</h2>
            </div>
            {historyNote !== null ? (
              <p class="muted">{historyNote}</p>
            ) : games === null ? (
              <p class="muted">Loading match history…</p>
            ) : games.length === 0 ? (
              <p class="muted">No recent games found.</p>
            ) : (
              <ul class="matches">
                {games.map((game) => (
                  <Boundary key={game.gameId} what="this match" look="item">
                    <MatchRow
                      game={game}
                      data={data}
                      score={scores.get(game.gameId)?.overall}
                      onOpen={
                        riotId !== null && isReviewable(game) ? () => setOpenMatch(game) : undefined
                      }
                    />
                  </Boundary>
                ))}
              </ul>
            )}
          </section>
        </Boundary>
        <Boundary what="your champions">
          <section class="card">
            <div class="card-header">
              <h2>Champions</h2>
            </div>
            {championsCardNote !== null && <p class="muted">{championsCardNote}</p>}
            <ul class="champ-records">
              {topChampions.map((record) => {
                const champion = data.championsByKey.get(record.championId);
                if (!champion) return null;
                return (
                  <li key={record.championId}>
                    <img
                      src={championIconUrl(data.version, champion.id)}
                      width={28}
                      height={28}
                      alt=""
                    />
                    <span>{champion.name}</span>
                    <span class="small muted">
                      {record.wins}W {record.games - record.wins}L · {formatFixed(record.kda, 1)}{" "}
                      KDA
                    </span>
                  </li>
                );
              })}
            </ul>
          </section>
        </Boundary>
      </div>
    </div>
  );
}

function ProfileCard(props: { summoner: CurrentSummoner; ranks: RankedQueue[]; version: string }) {
  const { summoner } = props;
  const tagLine = textOf(summoner.tagLine);
  const level = summoner.summonerLevel;
  return (
    <section class="card profile">
      {isIconId(summoner.profileIconId) && (
        <img
          class="profile-icon"
          src={profileIconUrl(props.version, summoner.profileIconId)}
          width={64}
          height={64}
          alt=""
        />
      )}
      <div class="profile-title">
        <PlayerName name={textOf(summoner.gameName)} tag={tagLine} class="profile-name" />
        {isIconId(level) && <div class="small muted">Level {level}</div>}
      </div>
      <RankBadges ranks={props.ranks} />
    </section>
  );
}

/** What the tips card says when it has no tip: why there is no history to read tips from, or
 * whether more games are needed. */
function tipsNote(historyNote: string | null, loading: boolean, fewGames: boolean): string {
  if (historyNote !== null) return historyNote;
  if (loading) return "Loading match history…";
  return fewGames
    ? "Play a few more games and tips will appear here."
    : "Nothing stands out in your recent games. Keep it up.";
}

function SummaryTiles(props: { summary: ReturnType<typeof summarizeGames> }) {
  const s = props.summary;
  return (
    <div class="stat-row">
      <StatTile
        label={`Last ${s.games} games`}
        value={formatPercentMathRound(s.winRate)}
        sub={`${s.wins}W ${s.games - s.wins}L`}
      />
      <StatTile
        label="KDA"
        value={formatFixed(s.kda, 2)}
        sub={[s.avgKills, s.avgDeaths, s.avgAssists].map((n) => formatFixed(n, 1)).join(" / ")}
      />
      <StatTile label="CS / min" value={formatFixed(s.csPerMin, 1)} sub="Summoner's Rift" />
      <StatTile label="Vision / min" value={formatFixed(s.visionPerMin, 2)} />
      <StatTile label="Damage / min" value={formatCount(s.damagePerMin)} />
    </div>
  );
}

export function MatchRow(props: {
  game: GameRecord;
  data: StaticData;
  score?: number;
  onOpen?: () => void;
}) {
  const { game, data, onOpen } = props;
  const champion = data.championsByKey.get(game.championId);
  const result = game.remake ? "remake" : game.win ? "win" : "loss";
  const queue = historyQueueName(game.queueId);
  const surfaces = surfacesOf(historyGameMode(game.queueId));
  // Against computer enemies (Swarm) a kill-to-death ratio says nothing.
  const ratio = surfaces.versusPlayers;
  // Where nothing gives a creep score (Swarm, Arena) there is none to show, not even a 0.
  const creepScore = surfaces.creepScore;
  const kda = kdaText(game.kills, game.deaths, game.assists);
  const minutes = game.durationMin;
  const length = minutes === null ? missingText : `${Math.round(minutes)}m`;
  const perMinute = minutes === null ? missingText : formatFixed(game.cs / Math.max(1, minutes), 1);
  const action = onOpen && {
    role: "button" as const,
    tabIndex: 0,
    title: "Open the breakdown and review",
    onClick: onOpen,
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      onOpen();
    },
  };
  return (
    <li class={`match ${result}${onOpen ? " reviewable" : ""}`} {...action}>
      {champion && (
        <img
          src={championIconUrl(data.version, champion.id)}
          width={36}
          height={36}
          alt={champion.name}
          title={champion.name}
        />
      )}
      <div class="match-main">
        <div>
          <strong class="match-result">{game.remake ? "Remake" : game.win ? "Win" : "Loss"}</strong>{" "}
          <span class="small muted">
            {queue} · {length} · <span class="match-tail">{timeAgo(endedAt(game))}</span>
          </span>
        </div>
        <div class="small">
          {formatPlain(game.kills)}/{formatPlain(game.deaths)}/{formatPlain(game.assists)}
          {ratio && (
            <>
              {" "}
              <span class="muted">({kda} KDA)</span>
            </>
          )}
          {creepScore && <> · {formatPlain(game.cs)} CS</>}{" "}
          {/* The last figure and "· Review →" wrap together: the link never stands alone. */}
          <span class="match-tail">
            {creepScore && <span class="muted">({perMinute}/min)</span>}
            {onOpen && (
              <>
                {creepScore && " "}
                <span class="match-review">· Review →</span>
              </>
            )}
          </span>
        </div>
      </div>
      {props.score !== undefined && <ScorePill score={props.score} />}
      {props.score === undefined && lacksFairComparison(game) && (
        <div class="small muted match-unscored">{noFairComparisonText}</div>
      )}
      <div class="match-items">
        {game.items.map((item, i) => (
          <img key={i} src={itemIconUrl(data.version, item)} width={22} height={22} alt="" />
        ))}
      </div>
    </li>
  );
}
