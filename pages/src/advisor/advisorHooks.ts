// The advisor at work in the pages: hooks that poll the running game, fetch the statistics they
// need and hold the advisor's result. No poll ever fails: its value becomes null (or no rows).
// Each poll does its requests and keeps its state, and hands what it shows to `useShownValue`,
// which computes it only while the page is shown (shared/ui/shownWork.ts).
import { useRef, useState } from "preact/hooks";
import { getCurrentModeFacts } from "../shared/client/clientGameflow";
import { getLiveGameData } from "../shared/game/gameCommands";
import { championOf, liveGameState, type LiveGameState } from "../shared/game/champions";
import { findActivePlayer, type LiveGameData } from "../shared/game/liveGame";
import { useBuildTab, useFocusEnemy, useSpikeAlerts } from "../shared/settings/sharedSettings";
import type { ChampionData, StaticData } from "../shared/staticData/staticData";
import {
  benchmarkQueueOf,
  readGameMode,
  runningGameMode,
  sameMode,
  statsQueueOf,
  surfacesOf,
  type GameMode,
} from "../shared/game/gameMode";
import {
  fetchBenchmarks,
  fetchChampionDetailWithFallback,
  fetchSlotOptions,
  swiftplayQueue,
} from "../shared/stats/statsApi";
import { isUnreachable, type StatsAnswer } from "../shared/stats/statsRequest";
import type { ChampionDetail, SlotMode, SlotOptions } from "../shared/stats/statsTypes";
import { lastResult, useShownValue, type OfferView } from "../shared/ui/shownWork";
import { sameInputs } from "../shared/ui/useLoad";
import { usePoll } from "../shared/ui/usePoll";
import { buildAdvice, type BuildAdvice } from "./buildAdvice";
import { laneBoard, statsBlend, type LaneBoard } from "./laneBoard";
import { championById } from "./lookup";
import {
  buildPanelData,
  panelBasis,
  panelModeOf,
  type BuildPanelData,
  type PanelBasis,
} from "./panelData";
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
import { positionOf } from "../shared/game/positions";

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
  const champion = user ? championOf(user, data) : undefined;
  return { user, champion };
}

/** The running game's mode: its live data with the client's game flow while there is one. */
export async function liveModeOf(live: LiveGameData): Promise<GameMode> {
  return runningGameMode(live.gameData, await getCurrentModeFacts());
}

const numericKey = (champion: ChampionData) => Number(champion.key);

async function adviceOnce(
  data: StaticData,
  focusEnemy: string,
  offer: OfferView<LiveBuildAdvice | null>,
): Promise<void> {
  const live = await getLiveGameData();
  const mode = await liveModeOf(live);
  // No advice where the mode's items and rules are not the Rift's or ARAM's.
  if (!surfacesOf(mode).buildAdvice) return offer([], () => null);
  const { user, champion } = userOf(live, data);
  const focus = focusEnemy !== "" ? championById(data, focusEnemy) : undefined;
  const queue = statsQueueOf(mode);
  const answer =
    champion && queue !== null
      ? (
          await fetchChampionDetailWithFallback(
            numericKey(champion),
            positionOf(user) || undefined,
            queue,
            focus ? numericKey(focus) : undefined,
          )
        ).detail
      : null;
  // Without the service the advice stands on the game alone; the panel says what failed.
  const detail = isUnreachable(answer) ? null : answer;
  offer([live, data, focusEnemy, detail], () => adviceFrom(live, data, focusEnemy, detail));
}

/** The advice for one snapshot and the champion's statistics. */
function adviceFrom(
  live: LiveGameData,
  data: StaticData,
  focusEnemy: string,
  detail: ChampionDetail | null,
): LiveBuildAdvice | null {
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
  const [advice, offer] = useShownValue<LiveBuildAdvice | null>(null);
  usePoll(
    async () => {
      if (!data || !enabled) return;
      await adviceOnce(data, focusEnemy, offer).catch(() => offer([], () => null));
    },
    intervalMs,
    [data, enabled, refresh, focusEnemy],
  );
  return advice;
}

/** What the running game is to the main window: its state (spectated, an unknown champion,
 * played) and its mode; both null while disabled or when the live data cannot be read. */
export interface LiveGame {
  state: LiveGameState | null;
  mode: GameMode | null;
}

const noLiveGame: LiveGame = { state: null, mode: null };

/** The running game, polled with the advice while enabled (its state once the static data is
 * in). The same state and mode keep the same value, so that the pages render again only when
 * either changes. */
export function useLiveGame(
  data: StaticData | null | undefined,
  enabled = true,
  intervalMs = buildAdviceIntervalMs,
): LiveGame {
  const [game, setGame] = useState<LiveGame>(noLiveGame);
  const kept = useRef<LiveGame>(noLiveGame);
  const keep = (next: LiveGame) => {
    const same = next.state === kept.current.state && sameMode(next.mode, kept.current.mode);
    if (same) return;
    kept.current = next;
    setGame(next);
  };
  usePoll(
    async () => {
      if (!enabled) return keep(noLiveGame);
      const live = await getLiveGameData().catch(() => null);
      // The mode needs no static data; who plays what does.
      if (live !== null) {
        const state = data ? liveGameState(live, data) : null;
        return keep({ state, mode: await liveModeOf(live) });
      }
      // A silent live data port (as in Teamfight Tactics) leaves the client's word on the mode.
      const facts = await getCurrentModeFacts();
      keep({ state: null, mode: facts ? readGameMode(facts) : null });
    },
    intervalMs,
    [data, enabled],
  );
  return game;
}

/** The slot result of a poll: Swiftplay falls back to all queues when its own is too thin. */
async function panelSlotOptions(
  key: number,
  basis: PanelBasis,
  tab: string,
  queue: number,
): Promise<StatsAnswer<SlotOptions>> {
  const request = {
    slot: basis.slot,
    mode: tab as SlotMode,
    position: basis.position,
    vs: basis.vs ? numericKey(basis.vs) : undefined,
  };
  const first = await fetchSlotOptions(key, { ...request, queue });
  const enough = first !== null && !isUnreachable(first) && first.games >= minBuildGames;
  if (queue !== swiftplayQueue || enough) return first;
  const all = await fetchSlotOptions(key, request);
  return all === null && isUnreachable(first) ? first : all;
}

/** What the panel poll keeps between its runs, shown or hidden. */
interface AlertState {
  previous: EnemySnapshot | null;
  kept: SpikeAlert[];
  /** The snapshot and the alerts setting the alerts were last brought up to date with. */
  seen: readonly unknown[];
  basis: typeof panelBasis;
}

function freshAlertState(): AlertState {
  return { previous: null, kept: [], seen: [], basis: lastResult(panelBasis) };
}

/** Forgets the previous snapshot and the kept alerts, as after a gap in the data. */
function resetAlerts(state: AlertState): void {
  Object.assign(state, freshAlertState());
}

interface PanelSettings {
  focusEnemy: string;
  tab: string;
  alerts: boolean;
}

/**
 * Brings the kept alerts up to date with a snapshot: the state that must be right whenever the
 * panel shows, so it runs on every poll, shown or hidden; an unchanged snapshot changes nothing.
 */
function followAlerts(
  state: AlertState,
  live: LiveGameData,
  data: StaticData,
  basis: PanelBasis,
  alerts: boolean,
): void {
  const seen = [live, data, alerts];
  if (sameInputs(state.seen, seen)) return;
  state.seen = seen;
  const current = enemySnapshot(live, basis.user, data, basis.mapKey);
  state.kept = alerts
    ? mergeSpikes(
        state.kept,
        detectSpikes(state.previous, current, live, basis.user, data),
        live.gameData.gameTime,
      )
    : [];
  state.previous = current;
}

/** One panel poll; null without a user or champion. Throws on any failure on the way. */
async function panelOnce(
  data: StaticData,
  state: AlertState,
  settings: PanelSettings,
  offer: OfferView<BuildPanelData | null>,
): Promise<void> {
  const live = await getLiveGameData();
  const gameMode = await liveModeOf(live);
  // Nothing of a game that is not League's (Teamfight Tactics) is the player's to build.
  if (!surfacesOf(gameMode).league) return offer([], () => null);
  const { user, champion } = userOf(live, data);
  if (!user || !champion) return offer([], () => null);
  const mode = panelModeOf(gameMode);
  // The slot, the position and the champion to build against decide the requests below.
  const basis = state.basis(live, data, user, champion, settings.focusEnemy);
  followAlerts(state, live, data, basis, settings.alerts);
  const queue = mode.advice ? statsQueueOf(gameMode) : null;
  const key = numericKey(champion);
  // A mode without statistics of its own asks for none: no ranked figures stand in for them.
  const [slotAnswer, detailAnswer] =
    queue === null
      ? [null, null]
      : await Promise.all([
          panelSlotOptions(key, basis, settings.tab, queue),
          fetchChampionDetailWithFallback(key, basis.position, queue).then((r) => r.detail),
        ]);
  // A failed request counts as no statistics, and the panel says the service failed.
  const unreachable = isUnreachable(slotAnswer) || isUnreachable(detailAnswer);
  const slot = isUnreachable(slotAnswer) ? null : slotAnswer;
  const detail = isUnreachable(detailAnswer) ? null : detailAnswer;
  const { tab } = settings;
  const kept = state.kept;
  offer([live, data, basis, tab, slot, detail, unreachable, kept, mode], () => {
    try {
      return buildPanelData(live, data, basis, tab, { slot, detail, unreachable }, kept, mode);
    } catch {
      // A failed poll, found when the panel shows: the next good poll only takes a new baseline.
      resetAlerts(state);
      return null;
    }
  });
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
  const state = useRef<AlertState>(freshAlertState());
  const [panel, offer] = useShownValue<BuildPanelData | null>(null);
  usePoll(
    async () => {
      if (!data) {
        resetAlerts(state.current);
        return;
      }
      try {
        await panelOnce(data, state.current, { focusEnemy, tab, alerts }, offer);
      } catch {
        // A gap in the data: the next good poll only takes a new baseline.
        resetAlerts(state.current);
        offer([], () => null);
      }
    },
    buildPanelIntervalMs,
    [data, refresh, focusEnemy, tab, alerts],
  );
  return panel;
}

function laneBoardOf(live: LiveGameData, data: StaticData): LaneBoard | null {
  const user = findActivePlayer(live);
  return user ? laneBoard(live, data, user.team) : null;
}

/** The lanes overlay's board, polled every second. */
export function useLaneBoard(data: StaticData | null | undefined, refresh = 0): LaneBoard | null {
  const [board, offer] = useShownValue<LaneBoard | null>(null);
  usePoll(
    async () => {
      if (!data) return;
      const live = await getLiveGameData().catch(() => null);
      if (live === null) return offer([], () => null);
      // A mode without lanes (Arena, Swarm, Teamfight Tactics) has no board to draw.
      if (!surfacesOf(await liveModeOf(live)).laneBoard) return offer([], () => null);
      offer([live, data], () => laneBoardOf(live, data));
    },
    laneBoardIntervalMs,
    [data, refresh],
  );
  return board;
}

/** The HUD's statistics: the rows, and whether the statistics service could not be reached. */
export interface LiveStats {
  rows: LiveStatRow[];
  unreachable: boolean;
}

const noStats: LiveStats = { rows: noRows, unreachable: false };

async function liveStatsOnce(data: StaticData, offer: OfferView<LiveStats>): Promise<void> {
  const live = await getLiveGameData();
  const { user, champion } = userOf(live, data);
  if (!user || !champion) return offer([], () => noStats);
  const queue = benchmarkQueueOf(await liveModeOf(live));
  const bare = (unreachable: boolean): LiveStats => ({
    rows: liveStatRows(user.scores, live.gameData.gameTime, null),
    unreachable,
  });
  // Without a fair benchmark for the game's mode, the figures show without a verdict.
  if (queue === null) return offer([live], () => bare(false));
  const bench = await fetchBenchmarks(numericKey(champion), positionOf(user), queue);
  // Without the service the figures show without a verdict, and the HUD says what failed; a
  // failed request is not kept, so the next poll asks again.
  if (isUnreachable(bench)) return offer([live, bench], () => bare(true));
  if (!bench) return offer([], () => noStats);
  offer([live, bench], () => ({
    rows: liveStatRows(user.scores, live.gameData.gameTime, bench),
    unreachable: false,
  }));
}

/** The HUD's statistics rows, polled every 3 s; no rows while disabled. */
export function useLiveStats(
  data: StaticData | null | undefined,
  enabled: boolean,
  refresh = 0,
): LiveStats {
  const [stats, offer] = useShownValue<LiveStats>(noStats);
  usePoll(
    async () => {
      if (!data || !enabled) return offer([], () => noStats);
      await liveStatsOnce(data, offer).catch(() => offer([], () => noStats));
    },
    liveStatsIntervalMs,
    [data, enabled, refresh],
  );
  return stats;
}
