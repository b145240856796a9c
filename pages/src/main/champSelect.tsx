// Champion select: the hero of the hovered or locked champion with its lane opponent, the rune
// pages to import, the winning setups and ability combos, and the pick, counter and ban lists (in
// ARAM, the bench). Follows the client's champion-select state every 1.5 s.
import { useEffect, useRef, useState } from "preact/hooks";
import { minBuildGames } from "../advisor/slotOptions";
import { yourPicksForPosition } from "../profile/historyStats";
import { riotIdOf } from "../shared/riotId";
import {
  type ChampSelectState,
  type RuneOption,
  getChampSelectState,
  getCurrentQueueId,
  getRecommendedPages,
  lobbyPickQueues,
} from "../shared/clientOps";
import { Boundary } from "../shared/errorBoundary";
import { isRecord } from "../shared/records";
import { type GameRecord, getCurrentSummoner, getMyHistory } from "../shared/matchHistory";
import {
  type ChampionData,
  type StaticData,
  championIconUrl,
  championSplashUrl,
  cdnImageUrl,
  itemIconUrl,
} from "../shared/staticData";
import {
  aramQueue,
  fetchChampionDetail,
  fetchChampions,
  fetchCombos,
  fetchInsights,
  minStatGames,
  patchLabel,
  queueForMap,
} from "../shared/statsApi";
import { isUnreachable, statsUnreachableText, type StatsUnreachable } from "../shared/statsRequest";
import { StatsUnreachableNotice } from "../shared/tryAgain";
import type {
  ChampionDetail,
  ChampionStatsRow,
  CombosReport,
  InsightMatchup,
} from "../shared/statsTypes";
import { formatCount, formatPercentMathRound, formatSignedNumber } from "../shared/numberFormats";
import { usePoll } from "../shared/usePoll";
import { Switch } from "../shared/blocks";
import {
  type AramBenchRow,
  type PickSuggestion,
  aramBench,
  banTargets,
  counterPicks,
  findByMainPosition,
  mainPositions,
  protectingBans,
  rankAramBench,
  runeOptions,
  strongPicks,
} from "./pickAdvice";
import {
  type ImportTarget,
  importRuneOption,
  useAutoImport,
  useAutoImportRule,
} from "./runeImport";
import { RunePageView } from "./runePageView";
import { type LoadedOptions, currentLoad } from "./champSelectModel";
import { lanePosition, roleWords } from "../shared/positions";

export const champSelectPollMs = 1500;

export function roleWord(position: string): string {
  const key = position.toUpperCase();
  return Object.hasOwn(roleWords, key) ? roleWords[key] : "your role";
}

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The width of a win-rate bar: 4 % at 40 % or less, full at 65 % or more. */
export function winRateBarWidth(winRate: number): string {
  return `${Math.max(4, Math.min(100, ((winRate - 0.4) / 0.25) * 100))}%`;
}

/** Text from the statistics service, shown as text, and whole numbers (ids) as their digits;
 * anything else shows nothing. */
const textOf = (value: unknown): string =>
  typeof value === "string" ? value : Number.isSafeInteger(value) ? String(value) : "";

const listOf = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

const detailLists = ["matchups", "runes", "spells", "items", "setups"] as const;

/** The detail with every list it lacks, or holds in another form, made empty; null for no record. */
export function usableDetail(reply: unknown): ChampionDetail | null {
  if (!isRecord(reply)) return null;
  const detail: Record<string, unknown> = { ...reply };
  for (const key of detailLists) detail[key] = listOf(detail[key]);
  for (const key of ["matchup", "otp"]) {
    const section = detail[key];
    if (section === undefined || section === null) continue;
    if (!isRecord(section)) delete detail[key];
    else detail[key] = { ...section, runes: listOf(section.runes), spells: listOf(section.spells) };
  }
  return detail as ChampionDetail;
}

const noOptions: RuneOption[] = [];

const joinIds = (ids: readonly number[] | undefined) => (ids ?? []).join(",");

/** The state as last read; a read that is JSON-equal to the previous one keeps the previous. */
function useChampSelectPoll(): { state: ChampSelectState | null; lobbyPicks: boolean } {
  const [state, setState] = useState<ChampSelectState | null>(null);
  const [lobbyPicks, setLobbyPicks] = useState(false);
  const text = useRef("null");
  usePoll(async () => {
    const queue = await getCurrentQueueId().catch(() => null);
    setLobbyPicks(queue !== null && lobbyPickQueues.includes(queue));
    const next = await getChampSelectState().catch(() => null);
    const nextText = JSON.stringify(next ?? null);
    if (nextText === text.current) return;
    text.current = nextText;
    setState(next ?? null);
  }, champSelectPollMs);
  return { state, lobbyPicks };
}

/** The player's records against opponents and recent games, loaded once (the records again on
 * every `attempt` while their request failed). */
function usePlayerHistory(attempt: number): {
  history: GameRecord[];
  records: InsightMatchup[];
  recordsUnreachable: boolean;
} {
  const [history, setHistory] = useState<GameRecord[]>([]);
  const [records, setRecords] = useState<InsightMatchup[]>([]);
  const [recordsUnreachable, setRecordsUnreachable] = useState(false);
  const asked = useRef(-1);
  useEffect(() => {
    if (asked.current >= 0 && !recordsUnreachable) return;
    const first = asked.current < 0;
    asked.current = attempt;
    let alive = true;
    getCurrentSummoner()
      .then((me) => {
        if (!isRecord(me)) return;
        // Without a whole Riot ID there is no one to ask about.
        const riotId = riotIdOf(me);
        if (riotId !== null) {
          void fetchInsights(riotId).then((insights) => {
            if (!alive) return;
            setRecordsUnreachable(isUnreachable(insights));
            if (
              !isUnreachable(insights) &&
              isRecord(insights) &&
              Array.isArray(insights.matchups)
            ) {
              setRecords(insights.matchups);
            }
          });
        }
        if (!first || typeof me.puuid !== "string") return;
        getMyHistory(me.puuid)
          .then((games) => alive && Array.isArray(games) && setHistory(games))
          .catch(() => undefined);
      })
      .catch(() => undefined);
    return () => {
      alive = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- asked again only on a retry
  }, [attempt]);
  return { history, records, recordsUnreachable };
}

interface Suggestions {
  opponent: number | undefined;
  strong: PickSuggestion[];
  counters: PickSuggestion[];
  bans: PickSuggestion[];
  yours: PickSuggestion[];
  /** A request for them failed: the lists are empty for want of the service, not of games. */
  unreachable: boolean;
}

const noSuggestions: Suggestions = {
  opponent: undefined,
  strong: [],
  counters: [],
  bans: [],
  yours: [],
  unreachable: false,
};

/** Answers of the service with failures as empty ones, and whether any failed. */
function withoutFailures<T extends readonly unknown[]>(
  answers: T,
): [{ [K in keyof T]: Exclude<T[K], StatsUnreachable> | [] }, boolean] {
  const failed = answers.some(isUnreachable);
  const kept = answers.map((answer) => (isUnreachable(answer) ? [] : answer));
  return [kept as unknown as { [K in keyof T]: Exclude<T[K], StatsUnreachable> | [] }, failed];
}

/** The player's own picks as list entries, with the meta win rate where it has enough games. */
function ownPicks(
  history: GameRecord[],
  position: string,
  unavailable: ReadonlySet<number>,
  meta: ChampionStatsRow[],
): PickSuggestion[] {
  return yourPicksForPosition(history, position, unavailable).map((record) => {
    const row = meta.find((r) => r.championId === record.championId);
    const metaNote =
      row && row.games >= minStatGames ? ` · ${formatPercentMathRound(row.winRate)} meta` : "";
    return {
      championId: record.championId,
      games: record.games,
      winRate: record.games > 0 ? record.wins / record.games : 0,
      note: `${record.wins}W ${record.games - record.wins}L${metaNote}`,
    };
  });
}

async function loadSuggestions(
  state: ChampSelectState,
  champion: number,
  position: string,
  history: GameRecord[],
): Promise<Suggestions> {
  const found = await mainPositions();
  const positions = isUnreachable(found) ? new Map<number, string>() : found;
  const opponent = position ? findByMainPosition(state.enemies, position, positions) : undefined;
  const unavailable = new Set(state.unavailable);
  const [[strong, counters, bans, meta], failed] = withoutFailures(
    await Promise.all([
      position ? strongPicks(position, unavailable) : [],
      opponent !== undefined && position ? counterPicks(opponent, position, unavailable) : [],
      banTargets(position || undefined, new Set([...state.unavailable, champion])),
      position ? fetchChampions(position) : [],
    ]),
  );
  // The player's own picks come from the client's history; only their meta notes need the
  // service.
  const yours = position ? ownPicks(history, position, unavailable, meta) : [];
  const unreachable = failed || isUnreachable(found);
  return { opponent, strong, counters, bans, yours, unreachable };
}

export function ChampSelectHelper(props: { data: StaticData }) {
  const { data } = props;
  const { state, lobbyPicks } = useChampSelectPoll();
  // Bumped by "Try again" while the statistics service could not be reached.
  const [attempt, setAttempt] = useState(0);
  const { history, records, recordsUnreachable } = usePlayerHistory(attempt);
  const [autoImport, setAutoImport] = useAutoImport();
  const [suggestions, setSuggestions] = useState<Suggestions>(noSuggestions);
  const [bench, setBench] = useState<AramBenchRow[]>([]);
  const [benchUnreachable, setBenchUnreachable] = useState(false);
  const [detailUnreachable, setDetailUnreachable] = useState(false);
  // The two loads of the latest run, each giving whether it reached the service.
  const runs = useRef({ suggestions: Promise.resolve(true), detail: Promise.resolve(true) });
  const afterRetry = useRef<((answered: boolean) => void) | null>(null);
  const [loading, setLoading] = useState(true);
  const [loaded, setLoaded] = useState<LoadedOptions | null>(null);
  const [status, setStatus] = useState("");
  // The option whose import last succeeded: the page now in the client.
  const [imported, setImported] = useState<RuneOption | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const champion = state?.championId ?? 0;
  const map = state?.mapId ?? 11;
  const statsQueue = queueForMap(map);
  const aram = statsQueue === aramQueue;
  const position = state && !aram ? lanePosition(state.position) : "";
  const championData = champion ? data.championsByKey.get(champion) : undefined;
  const { opponent } = suggestions;
  const opponentData = opponent !== undefined ? data.championsByKey.get(opponent) : undefined;
  // Only a load made for this very champion, position, map and opponent counts; until the new
  // one arrives the page shows no detail and no options.
  const shown = currentLoad(loaded, { championId: champion, position, map, opponent });
  const detail = shown?.detail ?? null;
  const options = shown?.options ?? noOptions;

  const inSelect = state !== null;
  const enemyIds = joinIds(state?.enemies);
  const unavailableIds = joinIds(state?.unavailable);
  const benchIds = joinIds(state?.bench);
  useEffect(() => {
    if (!state) return;
    let cancelled = false;
    const work = aram
      ? aramBench(champion, state.bench).then((rows) => {
          if (!cancelled) {
            // Without the service the bench still shows, unranked.
            setBench(isUnreachable(rows) ? rankAramBench([], champion, state.bench) : rows);
            setBenchUnreachable(isUnreachable(rows));
          }
          return !isUnreachable(rows);
        })
      : loadSuggestions(state, champion, position, history).then((next) => {
          if (!cancelled) {
            setSuggestions(next);
            setLoading(false);
          }
          return !next.unreachable;
        });
    runs.current.suggestions = work.catch(() => true);
    return () => {
      cancelled = true;
    };
    // Keyed by the parts of the session that change the advice: every poll brings a new state
    // object, and asking again on each would refetch the suggestions every 1.5 s.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the state is read through these keys
  }, [inSelect, position, champion, aram, enemyIds, unavailableIds, benchIds, history, attempt]);

  useEffect(() => {
    setLoaded(null);
    setStatus("");
    setImported(null);
    setDetailUnreachable(false);
    runs.current.detail = Promise.resolve(true);
    if (!state || !champion) return;
    const key = { championId: champion, position, map, opponent };
    let cancelled = false;
    const ask = aram
      ? fetchChampionDetail(champion, undefined, { queue: aramQueue })
      : fetchChampionDetail(champion, position || undefined, { queue: statsQueue, vs: opponent });
    const opponentName = opponent !== undefined ? data.championsByKey.get(opponent)?.name : null;
    // A failed request leaves the client's own recommended pages, and says why no others.
    const fromService = ask.then((reply) => {
      if (!cancelled) setDetailUnreachable(isUnreachable(reply));
      return isUnreachable(reply) ? null : usableDetail(reply);
    });
    runs.current.detail = ask.then((reply) => !isUnreachable(reply));
    Promise.all([fromService, getRecommendedPages(state).catch(() => [])])
      .then(([answer, client]) => {
        if (cancelled) return;
        const fromStats = answer ? runeOptions(answer, opponentName) : [];
        const options = [...fromStats, ...client.slice(0, fromStats.length > 0 ? 1 : 3)];
        setLoaded({ ...key, detail: answer, options });
      })
      .catch(() => undefined);
    return () => {
      cancelled = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new poll's equal state must not ask again; the queue follows from the map
  }, [champion, position, map, opponent, attempt]);

  // After a "Try again", once both loads of the new run have answered.
  useEffect(() => {
    const done = afterRetry.current;
    if (!done) return;
    afterRetry.current = null;
    const { suggestions: asked, detail: detailed } = runs.current;
    void Promise.all([asked, detailed]).then(([a, b]) => done(a && b));
  }, [attempt]);
  const retry = () =>
    new Promise<boolean>((answered) => {
      afterRetry.current = answered;
      setAttempt((n) => n + 1);
    });
  const unreachable =
    inSelect &&
    (detailUnreachable ||
      recordsUnreachable ||
      (aram ? benchUnreachable : suggestions.unreachable));

  const importOption = (option: RuneOption) => {
    if (!state || !championData || !shown) return;
    // The options' own load names the champion, map and build: never a neighbour's.
    const target: ImportTarget = {
      state,
      championId: shown.championId,
      championName: championData.name,
      map: shown.map,
      detail: shown.detail,
      data,
    };
    void importRuneOption(option, target, (text) => {
      if (!mounted.current) return;
      setStatus(text);
      // A failure may have left any page in the client (or put the player's own back).
      if (isSuccess(text)) setImported(option);
      else if (isFailure(text)) setImported(null);
    });
  };

  useAutoImportRule(
    {
      on: autoImport,
      lobbyPicks,
      lockedChampion: state?.locked ? champion : null,
      optionsChampion: shown ? shown.championId : null,
      optionCount: options.length,
    },
    importOption,
    options,
  );

  const protecting =
    detail && state && !aram
      ? protectingBans(detail, new Set([...state.unavailable, champion]))
      : [];
  const matchupRow = detail?.matchups?.find((m) => m.opponentId === opponent);
  const matchupRecord = records.find((r) => isRecord(r) && r.opponentId === opponent);
  const word = roleWord(position);

  return (
    <>
      {unreachable && (
        <StatsUnreachableNotice retry={retry}>
          Your champion, the client's own rune pages and your picks from your games still show.
        </StatsUnreachableNotice>
      )}
      <Boundary what="your pick">
        <Hero
          data={data}
          state={state}
          champion={championData}
          opponent={opponentData}
          detail={detail}
          aram={aram}
          position={position}
          autoImport={autoImport}
          setAutoImport={setAutoImport}
          matchup={
            <MatchupLine
              row={matchupRow}
              record={opponent !== undefined ? matchupRecord : undefined}
              unreachable={detailUnreachable}
            />
          }
        />
      </Boundary>
      {championData && (
        <Boundary what="the rune pages">
          <RunePagesCard
            data={data}
            detail={detail}
            options={options}
            status={status}
            imported={imported}
            lobbyPicks={lobbyPicks}
            onImport={importOption}
            unreachable={detailUnreachable}
          />
        </Boundary>
      )}
      {championData && state?.locked && (
        <Boundary what="the setups and combos">
          <CombosCard championId={champion} detail={detail} data={data} />
        </Boundary>
      )}
      <div class="cs-suggest">
        {aram ? (
          bench.length > 0 && (
            <Boundary what="the ARAM bench">
              <AramBenchCard options={bench} data={data} />
            </Boundary>
          )
        ) : (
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
                unreachable={suggestions.unreachable}
              />
            )}
            {opponentData && (
              <PickListCard
                title={`Counters to ${opponentData.name}`}
                subtitle="Lane win rate"
                items={suggestions.counters}
                data={data}
                loading={loading}
                unreachable={suggestions.unreachable}
              />
            )}
            {protecting.length > 0 && championData && !state?.locked ? (
              <PickListCard
                title={`Bans that protect ${championData.name}`}
                subtitle="What beats you"
                items={protecting}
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
                unreachable={suggestions.unreachable}
              />
            )}
          </>
        )}
      </div>
    </>
  );
}

function Hero(props: {
  data: StaticData;
  state: ChampSelectState | null;
  champion: ChampionData | undefined;
  opponent: ChampionData | undefined;
  detail: ChampionDetail | null;
  aram: boolean;
  position: string;
  autoImport: boolean;
  setAutoImport: (on: boolean) => void;
  matchup: preact.ComponentChildren;
}) {
  const { data, champion, opponent, detail, aram, position } = props;
  const modeChip = aram ? "ARAM" : position ? capitalized(roleWord(position)) : null;
  return (
    <div class={champion ? "cs-hero" : "cs-hero empty"}>
      {champion && (
        <img
          key={champion.id}
          class="bd-splash"
          src={championSplashUrl(champion.id)}
          alt=""
          onError={(event) => (event.currentTarget.style.display = "none")}
        />
      )}
      <div class="cs-hero-content">
        <div class="cs-hero-top">
          <div class="bd-chips">
            {modeChip && <span>{modeChip}</span>}
            {champion &&
              (props.state?.locked ? (
                <span class="cs-locked">Locked in</span>
              ) : (
                <span>Hovering</span>
              ))}
          </div>
          <label class="cs-auto">
            Auto-import on lock-in
            <Switch
              checked={props.autoImport}
              onChange={props.setAutoImport}
              label="Auto-import when I lock in"
            />
          </label>
        </div>
        {champion ? (
          <div class="cs-hero-main">
            <img
              class="bd-champ"
              src={championIconUrl(data.version, champion.id)}
              width={72}
              height={72}
              alt=""
            />
            <div>
              <h2 class="bd-title">{champion.name}</h2>
              {detail && <StatsLine detail={detail} aram={aram} />}
            </div>
            {opponent && (
              <div class="cs-matchup">
                <span class="cs-matchup-label">Lane opponent</span>
                <span class="cs-matchup-who">
                  <img
                    src={championIconUrl(data.version, opponent.id)}
                    width={30}
                    height={30}
                    alt=""
                  />
                  {opponent.name}
                </span>
                {props.matchup}
              </div>
            )}
          </div>
        ) : (
          <div class="cs-hero-main">
            <div>
              <h2 class="bd-title">Pick your champion</h2>
              <p class="muted">
                Hover a champion to see its best runes, spells and build. Picks and bans for your
                role are below.
              </p>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

const figure = (n: unknown) => (typeof n === "number" && Number.isFinite(n) ? n : 0);

function StatsLine(props: { detail: ChampionDetail; aram: boolean }) {
  const { detail, aram } = props;
  const winRate = figure(detail.winRate);
  const patches = listOf<unknown>(detail.patches).filter((p): p is string => typeof p === "string");
  const label = patchLabel(patches, textOf(detail.patch) || null);
  const games = formatCount(figure(detail.games));
  return (
    <p class="cs-stats">
      <span>
        <b class={winRate >= 0.5 ? "wr-up" : undefined}>{formatPercentMathRound(winRate)}</b> win
      </span>
      {!aram && (
        <>
          <span>
            <b>{formatPercentMathRound(figure(detail.pickRate))}</b> pick
          </span>
          <span>
            <b>{formatPercentMathRound(figure(detail.banRate))}</b> ban
          </span>
        </>
      )}
      <span class="muted">{label ? `${games} games · ${label}` : `${games} games`}</span>
    </p>
  );
}

function MatchupLine(props: {
  row: { games: number; winRate: number } | undefined;
  record: InsightMatchup | undefined;
  /** The champion's figures could not be had: no verdict on the matchup's games. */
  unreachable?: boolean;
}) {
  const { row } = props;
  return (
    <>
      <p class="muted small">
        {row && row.games >= minStatGames ? (
          <>
            You win{" "}
            <b class={row.winRate >= 0.5 ? "wr-up" : "wr-bad"}>
              {formatPercentMathRound(row.winRate)}
            </b>{" "}
            of {formatCount(row.games)} games
          </>
        ) : props.unreachable ? (
          statsUnreachableText
        ) : (
          "Not enough games for this matchup yet"
        )}
      </p>
      <MatchupRecordNote record={props.record} />
    </>
  );
}

/** The player's own record against the lane opponent. */
export function MatchupRecordNote(props: { record: InsightMatchup | undefined | null }) {
  const { record } = props;
  if (!record) return null;
  const games = figure(record.games);
  const wins = figure(record.wins);
  const parts = [`${figure(record.earlyDeaths)} deaths before 10 min`];
  if (typeof record.csDiff10 === "number") {
    parts.push(`${formatSignedNumber(record.csDiff10)} CS at 10`);
  }
  return (
    <p class="cs-note">
      <b class={wins * 2 >= games ? "wr-up" : "wr-bad"}>
        You: {wins}–{games - wins}
      </b>
      {` · ${parts.join(" · ")}`}
    </p>
  );
}

const isFailure = (status: string) => status.startsWith("Import failed");
const isSuccess = (status: string) => status.startsWith("Imported");

function statusClass(status: string): string {
  if (isFailure(status)) return "cs-status bad";
  if (isSuccess(status)) return "cs-status good";
  return "cs-status";
}

/** The name a rune option goes by on this page. */
const optionName = (option: RuneOption) => option.stats?.label ?? "Client recommendation";

/** The import's line, after a success with the page that is now the client's. */
function statusText(status: string, imported: RuneOption | null): string {
  if (!imported || !isSuccess(status)) return status;
  return `${status}. Now in the client: the “${optionName(imported)}” page.`;
}

function RunePagesCard(props: {
  data: StaticData;
  detail: ChampionDetail | null;
  options: RuneOption[];
  status: string;
  imported: RuneOption | null;
  lobbyPicks: boolean;
  onImport: (option: RuneOption) => void;
  unreachable?: boolean;
}) {
  const { detail, options, status, imported, lobbyPicks } = props;
  const buildDue = !!detail && (detail.items ?? []).length > 0 && detail.games >= minBuildGames;
  return (
    <section class="card">
      <div class="card-header">
        <h2>Rune pages</h2>
        {buildDue && (
          <span class="muted small">Import also adds a Brindleway item set to the shop</span>
        )}
      </div>
      {lobbyPicks && (
        <p class="cs-status">
          This mode uses the runes and spells set on your lobby pick, so there's nothing to import
          here.
        </p>
      )}
      {status !== "" && <p class={statusClass(status)}>{statusText(status, imported)}</p>}
      {options.length === 0 ? (
        <p class="muted">
          {props.unreachable ? statsUnreachableText : "No rune data for this champion yet."}
        </p>
      ) : (
        <ul class="pages cs-pages">
          {options.map((option, i) => (
            <li key={i} class={entryClass(i === 0, option === imported)}>
              {i === 0 && <span class="cs-best">Best</span>}
              {option === imported && <span class="cs-in-client">In client</span>}
              <RunePageView page={option} data={props.data} />
              {!lobbyPicks && (
                <button type="button" onClick={() => props.onImport(option)}>
                  Import
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The first option is the best; the one last imported is marked as the client's page. */
function entryClass(best: boolean, imported: boolean): string | undefined {
  const names = [best && "best", imported && "imported"].filter(Boolean);
  return names.length > 0 ? names.join(" ") : undefined;
}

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
  name: preact.ComponentChildren;
  winRate: number | null;
  children: preact.ComponentChildren;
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
  games === 1 ? "1 game" : `${formatCount(figure(games))} games`;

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

type CombosState = "loading" | "none" | "unreachable" | CombosReport;

export function CombosCard(props: {
  championId: number;
  detail: ChampionDetail | null;
  data: StaticData;
}) {
  const { championId, detail, data } = props;
  const [combos, setCombos] = useState<CombosState>("loading");
  useEffect(() => {
    setCombos("loading");
    let cancelled = false;
    void fetchCombos(championId).then((report) => {
      if (cancelled) return;
      setCombos(isUnreachable(report) ? "unreachable" : isRecord(report) ? report : "none");
    });
    return () => {
      cancelled = true;
    };
  }, [championId]);
  const setups = listOf<Record<string, unknown>>(detail?.setups).filter(isRecord);
  const comboList =
    typeof combos === "object" ? listOf<unknown>(combos.combos).filter(isRecord) : [];
  return (
    <div class="bd-pair combos">
      <section class="card">
        <div class="card-header">
          <h2>Winning setups</h2>
          <span class="muted small">
            Keystone, second tree and first three items, played together
          </span>
        </div>
        {setups.length === 0 ? (
          <p class="muted">No setup has 30 games yet. It fills in as games are collected.</p>
        ) : (
          <ol class="setups">
            {setups.map((setup, i) => (
              <SetupEntry key={i} setup={setup} data={data} />
            ))}
          </ol>
        )}
      </section>
      <section class="card">
        <div class="card-header">
          <h2>Ability combos</h2>
          <span class="muted small">
            AI-written from the champion's abilities · try them in Practice Tool
          </span>
        </div>
        {combos === "loading" ? (
          <p class="muted">
            Writing combos for this champion… (only the first time anyone plays it)
          </p>
        ) : combos === "unreachable" ? (
          <p class="muted">{statsUnreachableText}</p>
        ) : comboList.length === 0 ? (
          <p class="muted">Combos aren't available right now.</p>
        ) : (
          <ul class="ability-combos">
            {comboList.map((combo, i) => (
              <li key={i}>
                <div class="combo-head">
                  <b>{textOf(combo.name)}</b>
                  <span class="combo-seq">
                    {listOf<unknown>(combo.sequence).map((step, j) => (
                      <span class="combo-seq-step" key={j}>
                        {j > 0 && <span class="setup-arrow">›</span>}
                        <ComboStep step={textOf(step)} />
                      </span>
                    ))}
                  </span>
                </div>
                <span class="muted small">{textOf(combo.when)}</span>
              </li>
            ))}
          </ul>
        )}
        {typeof combos === "object" && textOf(combos.tip) !== "" && (
          <p class="bd-note combo-tip">{textOf(combos.tip)}</p>
        )}
      </section>
    </div>
  );
}

function SetupEntry(props: { setup: Record<string, unknown>; data: StaticData }) {
  const { setup, data } = props;
  const keystone = data.runes.get(figure(setup.keystone));
  const sub = data.runeStyles.find((style) => style.id === setup.subStyleId);
  const winRate = figure(setup.winRate);
  return (
    <li>
      <span class="setup-runes">
        {keystone && (
          <img src={cdnImageUrl(keystone.icon)} width={34} height={34} alt={keystone.name} />
        )}
        {sub && (
          <img
            class="setup-sub"
            src={cdnImageUrl(sub.icon)}
            width={20}
            height={20}
            alt={sub.name}
          />
        )}
      </span>
      <span class="setup-items">
        {listOf<unknown>(setup.items).map((id, i) => {
          const item = Object.hasOwn(data.items, String(id)) ? data.items[String(id)] : undefined;
          return (
            <span class="setup-item" key={i}>
              {i > 0 && <span class="setup-arrow">›</span>}
              <img
                src={itemIconUrl(data.version, textOf(id))}
                width={30}
                height={30}
                alt={item?.name ?? ""}
                title={item?.name}
              />
            </span>
          );
        })}
      </span>
      <span class="cs-num">
        <b class={winRate >= 0.5 ? "wr-up" : undefined}>{formatPercentMathRound(winRate)} WR</b>
        <span>{formatCount(figure(setup.games))} games</span>
      </span>
    </li>
  );
}

/** A key cap for Q, W, E and R (with an optional digit), a pill for any other step. */
export function ComboStep(props: { step: string }) {
  const { step } = props;
  if (/^[QWER]\d?$/.test(step)) return <span class="combo-key">{step}</span>;
  return <span class="combo-step">{step === "AA" ? "Auto" : step}</span>;
}
