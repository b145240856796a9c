// Champion select's loads: the client's session every 1.5 s, the player's own games and
// records, the suggestions (in ARAM, the bench), the champion's detail with its rune options,
// and the import of an option with its status.
import { useEffect, useRef, useState } from "preact/hooks";
import { riotIdOf } from "../shared/ui/riotId";
import { type ChampSelectState, getChampSelectState } from "../shared/client/clientChampSelect";
import { getCurrentQueueId } from "../shared/client/clientGameflow";
import { lobbyPickQueues } from "../shared/client/clientLobby";
import { type RuneOption, getRecommendedPages } from "../shared/client/clientRunes";
import { type GameRecord, getCurrentSummoner, getMyHistory } from "../shared/stats/matchHistory";
import { surfacesOf } from "../shared/game/gameMode";
import { isRecord } from "../shared/basics/records";
import type { StaticData } from "../shared/staticData/staticData";
import {
  aramQueue,
  fetchChampionDetail,
  fetchChampions,
  fetchInsights,
} from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import type { InsightMatchup } from "../shared/stats/statsTypes";
import { type Outcome, useLoad, useMounted } from "../shared/ui/useLoad";
import { usePoll } from "../shared/ui/usePoll";
import {
  type LoadedOptions,
  type OptionsKey,
  type SelectFacts,
  type ShownOptions,
  type Suggestions,
  isImportFailure,
  isImportSuccess,
  joinIds,
  noSuggestions,
  ownPicks,
  selectFacts,
  usableDetail,
  withoutFailures,
} from "./champSelectModel";
import {
  type AramBenchRow,
  aramBench,
  banTargets,
  counterPicks,
  findByMainPosition,
  mainPositions,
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

export const champSelectPollMs = 1500;

/** The state as last read; a read that is JSON-equal to the previous one keeps the previous. */
export function useChampSelectPoll(): { state: ChampSelectState | null; lobbyPicks: boolean } {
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

const noHistory: GameRecord[] = [];
const noRecords: InsightMatchup[] = [];

export interface PlayerHistory {
  history: GameRecord[];
  records: InsightMatchup[];
  recordsUnreachable: boolean;
  /** Asks for the records again. */
  retryRecords: () => void;
}

/** The player's records against opponents and recent games, each loaded once for the summoner
 * of the client. */
export function usePlayerHistory(): PlayerHistory {
  const summoner = useLoad(getCurrentSummoner, []);
  const me =
    summoner.outcome?.ok && isRecord(summoner.outcome.value) ? summoner.outcome.value : null;
  // Without a whole Riot ID there is no one to ask about.
  const riotId = me ? riotIdOf(me) : null;
  const puuid = me && typeof me.puuid === "string" ? me.puuid : null;
  const games = useLoad(puuid === null ? null : () => getMyHistory(puuid), [puuid]);
  const insights = useLoad(riotId === null ? null : () => fetchInsights(riotId), [riotId]);
  const history =
    games.outcome?.ok && Array.isArray(games.outcome.value) ? games.outcome.value : noHistory;
  const answer = insights.outcome?.ok ? insights.outcome.value : null;
  const recordsUnreachable = isUnreachable(answer);
  const records =
    !isUnreachable(answer) && isRecord(answer) && Array.isArray(answer.matchups)
      ? answer.matchups
      : noRecords;
  return { history, records, recordsUnreachable, retryRecords: () => void insights.retry() };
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

export interface Bench {
  rows: AramBenchRow[];
  unreachable: boolean;
}

const noBench: Bench = { rows: [], unreachable: false };

async function loadBench(champion: number, bench: number[]): Promise<Bench> {
  const rows = await aramBench(champion, bench);
  // Without the service the bench still shows, unranked.
  if (isUnreachable(rows)) return { rows: rankAramBench([], champion, bench), unreachable: true };
  return { rows, unreachable: false };
}

/** Whether a retried load reached the service: nothing to load, or a failure of its own,
 * counts as reached. */
function reached(outcome: Outcome<{ unreachable: boolean }> | null): boolean {
  return outcome === null || !outcome.ok || !outcome.value.unreachable;
}

export interface Advice {
  suggestions: Suggestions;
  bench: Bench;
  /** No suggestions have come yet. */
  loading: boolean;
  /** Asks again; gives whether the service answered. */
  retry: () => Promise<boolean>;
}

/** The suggestions, or in ARAM the bench, for the session. What was shown stays until the new
 * advice comes. */
export function useAdvice(
  state: ChampSelectState | null,
  facts: SelectFacts,
  history: GameRecord[],
): Advice {
  const { champion, aram, riftPicks, position } = facts;
  // Keyed by the parts of the session that change the advice: every poll brings a new state
  // object, and asking again on each would refetch the suggestions every 1.5 s.
  const keys = [
    state !== null,
    position,
    champion,
    aram,
    riftPicks,
    joinIds(state?.enemies),
    joinIds(state?.unavailable),
    joinIds(state?.bench),
    history,
  ];
  const suggested = useLoad(
    // Picks, counters and bans from Summoner's Rift's statistics, only where they stand.
    state && riftPicks ? () => loadSuggestions(state, champion, position, history) : null,
    keys,
    { keep: true },
  );
  const benched = useLoad(state && aram ? () => loadBench(champion, state.bench) : null, keys, {
    keep: true,
  });
  return {
    suggestions: suggested.outcome?.ok ? suggested.outcome.value : noSuggestions,
    bench: benched.outcome?.ok ? benched.outcome.value : noBench,
    loading: riftPicks && suggested.outcome === null,
    retry: async () => reached(await (aram ? benched : suggested).retry()),
  };
}

async function loadOptions(
  state: ChampSelectState,
  key: OptionsKey,
  statsQueue: number | null,
  data: StaticData,
): Promise<ShownOptions> {
  const { championId, position, opponent } = key;
  // A mode with no rune pages has nothing to offer; one without statistics of its own offers
  // the client's own pages alone, never those of another mode's games.
  if (!surfacesOf(state.mode).runes)
    return { ...key, detail: null, options: [], unreachable: false };
  const ask =
    statsQueue === null
      ? Promise.resolve(null)
      : statsQueue === aramQueue
        ? fetchChampionDetail(championId, undefined, { queue: aramQueue })
        : fetchChampionDetail(championId, position || undefined, {
            queue: statsQueue,
            vs: opponent,
          });
  const opponentName = opponent !== undefined ? data.championsByKey.get(opponent)?.name : null;
  // A failed request leaves the client's own recommended pages, and says why no others.
  const [reply, client] = await Promise.all([ask, getRecommendedPages(state).catch(() => [])]);
  const answer = isUnreachable(reply) ? null : usableDetail(reply);
  const fromStats = answer ? runeOptions(answer, opponentName) : [];
  const options = [...fromStats, ...client.slice(0, fromStats.length > 0 ? 1 : 3)];
  return { ...key, detail: answer, options, unreachable: isUnreachable(reply) };
}

export interface RuneOptions {
  /** The options' load, null until the one for what the page shows now has come. */
  shown: ShownOptions | null;
  /** Asks again; gives whether the service answered. */
  retry: () => Promise<boolean>;
}

/** The champion's detail and rune options. Only a load made for this very champion, position,
 * map and opponent counts; until the new one arrives the page shows no detail and no options.
 * A new poll's equal state asks nothing. */
export function useRuneOptions(
  state: ChampSelectState | null,
  key: OptionsKey,
  statsQueue: number | null,
  data: StaticData,
): RuneOptions {
  const { championId, position, map, opponent } = key;
  const detailed = useLoad(
    state && championId ? () => loadOptions(state, key, statsQueue, data) : null,
    [championId, position, map, opponent, statsQueue, state?.mode.kind],
  );
  return {
    shown: detailed.outcome?.ok ? detailed.outcome.value : null,
    retry: async () => reached(await detailed.retry()),
  };
}

export interface RuneImport {
  status: string;
  /** The option whose import last succeeded: the page now in the client. */
  imported: RuneOption | null;
  importOption: (option: RuneOption) => void;
}

/** Imports an option of the shown load, by a click or, with `autoImport`, at the lock-in; the
 * status and the mark of the imported page start afresh for each load's champion, position,
 * map and opponent. */
export function useRuneImport(
  state: ChampSelectState | null,
  key: OptionsKey,
  shown: LoadedOptions | null,
  data: StaticData,
  rule: { autoImport: boolean; lobbyPicks: boolean },
): RuneImport {
  const [status, setStatus] = useState("");
  const [imported, setImported] = useState<RuneOption | null>(null);
  const mounted = useMounted();
  const { championId: champion, position, map, opponent } = key;
  const championData = champion ? data.championsByKey.get(champion) : undefined;
  const options = shown?.options ?? noOptions;
  useEffect(() => {
    setStatus("");
    setImported(null);
  }, [champion, position, map, opponent]);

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
      if (!mounted()) return;
      setStatus(text);
      // A failure may have left any page in the client (or put the player's own back).
      if (isImportSuccess(text)) setImported(option);
      else if (isImportFailure(text)) setImported(null);
    });
  };

  const noteChosen = useAutoImportRule(
    {
      on: rule.autoImport,
      lobbyPicks: rule.lobbyPicks,
      lockedChampion: state?.locked ? champion : null,
      optionsChampion: shown ? shown.championId : null,
      optionCount: options.length,
    },
    importOption,
    options,
  );
  const importChosen = (option: RuneOption) => {
    if (shown) noteChosen(shown.championId);
    importOption(option);
  };
  return { status, imported, importOption: importChosen };
}

export const noOptions: RuneOption[] = [];

export interface ChampSelectView extends SelectFacts, Advice, RuneImport {
  state: ChampSelectState | null;
  lobbyPicks: boolean;
  records: InsightMatchup[];
  shown: ShownOptions | null;
  autoImport: boolean;
  setAutoImport: (on: boolean) => void;
  /** Something the page shows lacks for want of the statistics service. */
  unreachable: boolean;
}

/** Everything champion select shows, loaded for the client's session as it is now. */
export function useChampSelect(data: StaticData): ChampSelectView {
  const { state, lobbyPicks } = useChampSelectPoll();
  const { history, records, recordsUnreachable, retryRecords } = usePlayerHistory();
  const [autoImport, setAutoImport] = useAutoImport();
  const facts = selectFacts(state);
  const advice = useAdvice(state, facts, history);
  const { suggestions, bench } = advice;
  const { champion: championId, position, map } = facts;
  const key = { championId, position, map, opponent: suggestions.opponent };
  const { shown, retry: retryOptions } = useRuneOptions(state, key, facts.statsQueue, data);
  const runeImport = useRuneImport(state, key, shown, data, { autoImport, lobbyPicks });
  const retry = async () => {
    if (recordsUnreachable) retryRecords();
    const [a, b] = await Promise.all([advice.retry(), retryOptions()]);
    return a && b;
  };
  const lacking = shown?.unreachable || recordsUnreachable;
  const unreachable =
    state !== null && (lacking || (facts.aram ? bench.unreachable : suggestions.unreachable));
  return {
    ...facts,
    ...advice,
    ...runeImport,
    retry,
    state,
    lobbyPicks,
    records,
    shown,
    autoImport,
    setAutoImport,
    unreachable,
  };
}
