// The advisor at work in the pages: hooks that poll the running game, fetch the statistics they
// need and hold the advisor's result. No poll ever fails: its value becomes null (or no rows).
import { useRef } from "preact/hooks";
import { getCurrentQueueId, getLiveGameData } from "../shared/clientOps";
import { championIdOf, findActivePlayer, type LiveGameData } from "../shared/liveGame";
import { useBuildTab, useFocusEnemy, useSpikeAlerts } from "../shared/sharedSettings";
import type { ChampionData, StaticData } from "../shared/staticData";
import {
  fetchBenchmarks,
  fetchChampionDetailWithFallback,
  fetchSlotOptions,
  queueForMap,
  rankedSoloQueue,
  statsQueue,
  swiftplayQueue,
} from "../shared/statsApi";
import type { SlotMode, SlotOptions } from "../shared/statsTypes";
import { usePoll, usePolledValue } from "../shared/usePoll";
import { buildAdvice, type BuildAdvice } from "./buildAdvice";
import { laneBoard, statsBlend, type LaneBoard } from "./laneBoard";
import { championById } from "./lookup";
import { buildPanelData, panelBasis, type BuildPanelData, type PanelBasis } from "./panelData";
import { minBuildGames } from "./slotOptions";
import {
  detectSpikes,
  enemySnapshot,
  liveStatRows,
  mergeSpikes,
  type EnemySnapshot,
  type LiveStatRow,
  type SpikeAlert,
} from "./spikeWatch";

/** Games the detail's matchup section needs before the advice blends its item statistics. */
export const matchupBlendMinGames = 10;
export const buildAdviceIntervalMs = 2000;
export const buildPanelIntervalMs = 1000;
export const laneBoardIntervalMs = 1000;
export const liveStatsIntervalMs = 3000;

/** The user's record against the lane opponent. */
export interface MatchupRecord {
  winRate: number;
  games: number;
}

/** The build advice with the user's record against the lane opponent. */
export type LiveBuildAdvice = BuildAdvice & { matchup: MatchupRecord | null };

const noRows: LiveStatRow[] = [];

/** The user's player and champion in the snapshot, when both are known. */
function userOf(live: LiveGameData, data: StaticData) {
  const user = findActivePlayer(live);
  const champion = user ? championById(data, championIdOf(user)) : undefined;
  return { user, champion };
}

/** The statistics queue of the game; the map's own queue when the client cannot tell. */
async function gameStatsQueue(live: LiveGameData): Promise<number> {
  const map = live.gameData.mapNumber;
  return statsQueue((await getCurrentQueueId()) ?? queueForMap(map), map);
}

const numericKey = (champion: ChampionData) => Number(champion.key);

async function adviceOnce(data: StaticData, focusEnemy: string): Promise<LiveBuildAdvice | null> {
  const live = await getLiveGameData();
  const { user, champion } = userOf(live, data);
  const focus = focusEnemy !== "" ? championById(data, focusEnemy) : undefined;
  const queue = await gameStatsQueue(live);
  const detail = champion
    ? (
        await fetchChampionDetailWithFallback(
          numericKey(champion),
          user?.position || undefined,
          queue,
          focus ? numericKey(focus) : undefined,
        )
      ).detail
    : null;
  const matchupSection =
    detail?.matchup && detail.matchup.games >= matchupBlendMinGames ? detail.matchup : null;
  const blend = matchupSection ? statsBlend(matchupSection) : detail ? statsBlend(detail) : null;
  const advice = buildAdvice(live, data, 4, blend, focusEnemy || null);
  if (!advice) return null;
  const opponentKey = advice.laneOpponent ? numericKey(advice.laneOpponent) : null;
  const row =
    opponentKey !== null ? detail?.matchups?.find((m) => m.opponentId === opponentKey) : undefined;
  return { ...advice, matchup: row ? { winRate: row.winRate, games: row.games } : null };
}

/** The main window's live build advice, polled every `intervalMs` while enabled. */
export function useBuildAdvice(
  data: StaticData | null | undefined,
  enabled = true,
  refresh = 0,
  intervalMs = buildAdviceIntervalMs,
): LiveBuildAdvice | null {
  const focusEnemy = useFocusEnemy();
  const [advice, setAdvice] = usePolledValue<LiveBuildAdvice | null>(null);
  usePoll(
    async () => {
      if (!data || !enabled) return;
      setAdvice(await adviceOnce(data, focusEnemy).catch(() => null));
    },
    intervalMs,
    [data, enabled, refresh, focusEnemy],
  );
  return advice;
}

/** The slot result of a poll: Swiftplay falls back to all queues when its own is too thin. */
async function panelSlotOptions(
  key: number,
  basis: PanelBasis,
  tab: string,
  queue: number,
): Promise<SlotOptions | null> {
  const request = {
    slot: basis.slot,
    mode: tab as SlotMode,
    position: basis.position,
    vs: basis.vs ? numericKey(basis.vs) : undefined,
  };
  const first = await fetchSlotOptions(key, { ...request, queue });
  if (queue !== swiftplayQueue || (first && first.games >= minBuildGames)) return first;
  return fetchSlotOptions(key, request);
}

/** What the panel poll keeps between its runs. */
interface AlertState {
  previous: EnemySnapshot | null;
  kept: SpikeAlert[];
}

interface PanelSettings {
  focusEnemy: string;
  tab: string;
  alerts: boolean;
}

/** One panel poll; null without a user or champion. Throws on any failure on the way. */
async function panelOnce(
  data: StaticData,
  state: AlertState,
  settings: PanelSettings,
): Promise<BuildPanelData | null> {
  const live = await getLiveGameData();
  const { user, champion } = userOf(live, data);
  if (!user || !champion) return null;
  const basis = panelBasis(live, data, user, champion, settings.focusEnemy);
  const current = enemySnapshot(live, user, data, basis.mapKey);
  state.kept = settings.alerts
    ? mergeSpikes(
        state.kept,
        detectSpikes(state.previous, current, live, user, data),
        live.gameData.gameTime,
      )
    : [];
  state.previous = current;
  const queue = await gameStatsQueue(live);
  const key = numericKey(champion);
  const [slot, detail] = await Promise.all([
    panelSlotOptions(key, basis, settings.tab, queue),
    fetchChampionDetailWithFallback(key, basis.position, queue).then((r) => r.detail),
  ]);
  return buildPanelData(live, data, basis, settings.tab, { slot, detail }, state.kept);
}

/**
 * The build panel's data, polled every second; `refresh` changes poll at once. Without static
 * data nothing is polled and the last value stays; the stretch counts as a gap in the data, so
 * the first poll after it only takes a new baseline of the alerts.
 */
export function useBuildPanelData(
  data: StaticData | null | undefined,
  refresh = 0,
): BuildPanelData | null {
  const focusEnemy = useFocusEnemy();
  const tab = useBuildTab();
  const alerts = useSpikeAlerts();
  const state = useRef<AlertState>({ previous: null, kept: [] });
  const [panel, setPanel] = usePolledValue<BuildPanelData | null>(null);
  usePoll(
    async () => {
      if (!data) {
        state.current = { previous: null, kept: [] };
        return;
      }
      try {
        setPanel(await panelOnce(data, state.current, { focusEnemy, tab, alerts }));
      } catch {
        // A gap in the data: the next good poll only takes a new baseline.
        state.current = { previous: null, kept: [] };
        setPanel(null);
      }
    },
    buildPanelIntervalMs,
    [data, refresh, focusEnemy, tab, alerts],
  );
  return panel;
}

async function laneBoardOnce(data: StaticData): Promise<LaneBoard | null> {
  const live = await getLiveGameData();
  const user = findActivePlayer(live);
  return user ? laneBoard(live, data, user.team) : null;
}

/** The lanes overlay's board, polled every second. */
export function useLaneBoard(data: StaticData | null | undefined, refresh = 0): LaneBoard | null {
  const [board, setBoard] = usePolledValue<LaneBoard | null>(null);
  usePoll(
    async () => {
      if (!data) return;
      setBoard(await laneBoardOnce(data).catch(() => null));
    },
    laneBoardIntervalMs,
    [data, refresh],
  );
  return board;
}

async function liveStatsOnce(data: StaticData): Promise<LiveStatRow[]> {
  const live = await getLiveGameData();
  const { user, champion } = userOf(live, data);
  if (!user || !champion) return noRows;
  const queue = (await getCurrentQueueId()) ?? rankedSoloQueue;
  const bench = await fetchBenchmarks(numericKey(champion), user.position ?? "", queue);
  return bench ? liveStatRows(user.scores, live.gameData.gameTime, bench) : noRows;
}

/** The HUD's statistics rows, polled every 3 s; no rows while disabled. */
export function useLiveStats(
  data: StaticData | null | undefined,
  enabled: boolean,
  refresh = 0,
): LiveStatRow[] {
  const [rows, setRows] = usePolledValue<LiveStatRow[]>(noRows);
  usePoll(
    async () => {
      if (!data || !enabled) return setRows(noRows);
      setRows(await liveStatsOnce(data).catch(() => noRows));
    },
    liveStatsIntervalMs,
    [data, enabled, refresh],
  );
  return rows;
}
