// The build panel's record: what the panel poll computes from one snapshot, the champion's
// statistics and the kept enemy alerts. The poll itself (fetches, kept state) is a hook.
import type { ChampionData, StaticData } from "../shared/staticData/staticData";
import type { ChampionDetail, SlotOptions } from "../shared/stats/statsTypes";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { championOf, championOrUnknown } from "../shared/game/champions";
import { enemiesOf, laneOpponent } from "../shared/game/liveGame";
import { mapKeyFor } from "./items";
import { laneBoard } from "./laneBoard";
import { itemById } from "./lookup";
import { purchasePlan, type PurchasePlan } from "./purchasePlan";
import { skillAdvice, starterPlan, type SkillAdvice, type StarterPlan } from "./skillOrder";
import {
  completedItems,
  currentBuildSlot,
  inProgressItem,
  optionRows,
  rankSlotOptions,
  threatTags,
  type DetailRowsSource,
  type SlotOption,
  type ThreatTag,
} from "./slotOptions";
import { liveObjectives, type LiveObjectives, type SpikeAlert } from "./spikeWatch";
import { assessThreats, roleClass, type RoleClass, type Threats } from "./threatModel";
import { positionOf } from "../shared/game/positions";
import { statsQueueOf, surfacesOf, type GameMode } from "../shared/game/gameMode";

/** What the game's mode lets the panel offer. */
export interface PanelMode {
  /** The mode's name as a player knows it. */
  name: string;
  /** Item advice: what to buy, the starting items and the build options. */
  advice: boolean;
  /** The mode has build statistics of its own. */
  statistics: boolean;
  /** Team gold and the drakes: the mode has two teams on a map with lanes. */
  teams: boolean;
}

/** Summoner's Rift: everything. */
export const riftPanelMode: PanelMode = {
  name: "Summoner's Rift",
  advice: true,
  statistics: true,
  teams: true,
};

const panelModes = new Map<string, PanelMode>();

/** The panel's view of a mode; the same for every read of one mode, so that a poll whose mode
 * has not changed has nothing new to compute. */
export function panelModeOf(mode: GameMode): PanelMode {
  const surfaces = surfacesOf(mode);
  const shaped: PanelMode = {
    name: mode.name,
    advice: surfaces.buildAdvice,
    statistics: surfaces.buildAdvice && statsQueueOf(mode) !== null,
    teams: surfaces.laneBoard,
  };
  const key = JSON.stringify(shaped);
  let kept = panelModes.get(key);
  if (!kept) {
    kept = shaped;
    panelModes.set(key, kept);
  }
  return kept;
}

export interface BuildPanelData {
  champion: ChampionData;
  slot: number;
  /** The `buildTab` setting as stored: "general", "vs" or "otp". */
  tab: string;
  vs: ChampionData | null;
  enemies: ChampionData[];
  source: "slot" | "final" | "none";
  /** A request to the statistics service failed on this poll: no statistics is no verdict. */
  statsUnreachable?: boolean;
  games: number;
  mains?: number;
  options: SlotOption[];
  next: PurchasePlan | null;
  tags: ThreatTag[];
  objectives: LiveObjectives | null;
  skills: SkillAdvice | null;
  starters: StarterPlan | null;
  teamGold: { ally: number; enemy: number };
  spikes: SpikeAlert[];
  /** What the mode lets the panel offer; Summoner's Rift when absent. */
  mode?: PanelMode;
}

/** What one panel poll knows before it asks the statistics service. */
export interface PanelBasis {
  user: LivePlayer;
  champion: ChampionData;
  role: RoleClass;
  mapKey: string;
  enemies: ChampionData[];
  threats: Threats;
  vs: ChampionData | null;
  completed: string[];
  slot: number;
  /** The user's position; undefined when empty (as on the ARAM map). */
  position: string | undefined;
}

/** The basis of a poll: role, enemies, threats, the champion to build against, the slot. */
export function panelBasis(
  live: LiveGameData,
  data: StaticData,
  user: LivePlayer,
  champion: ChampionData,
  focusEnemy: string,
): PanelBasis {
  const mapKey = mapKeyFor(live.gameData.mapNumber);
  const enemyPlayers = enemiesOf(live, user);
  // A champion the static data does not know yet shows as unknown, never left out.
  const enemies = enemyPlayers.map((p) => championOrUnknown(p, data));
  const focused = focusEnemy !== "" ? enemies.find((c) => c.id === focusEnemy) : undefined;
  const threats = assessThreats(enemyPlayers, data, focused?.id);
  const opponent = laneOpponent(live, user);
  const opponentChampion = opponent ? championOf(opponent, data) : undefined;
  const completed = completedItems(user, data, mapKey);
  return {
    user,
    champion,
    role: roleClass(champion),
    mapKey,
    enemies,
    threats,
    vs: focused ?? opponentChampion ?? null,
    completed,
    slot: currentBuildSlot(completed),
    position: positionOf(user) || undefined,
  };
}

/** The part of the detail whose final builds stand for a tab; the detail when it has none. */
export function detailForTab(detail: ChampionDetail | null, tab: string): DetailRowsSource | null {
  if (!detail) return null;
  const section = tab === "otp" ? detail.otp : tab === "vs" ? detail.matchup : detail;
  return section ?? detail;
}

/** The statistics one panel poll fetched: the slot result and the detail asked without vs. */
export interface PanelStats {
  slot: SlotOptions | null;
  detail: ChampionDetail | null;
  /** A request for them failed (the service could not be reached). */
  unreachable?: boolean;
}

/** The panel's record for one poll. */
export function buildPanelData(
  live: LiveGameData,
  data: StaticData,
  basis: PanelBasis,
  tab: string,
  stats: PanelStats,
  spikes: SpikeAlert[],
  mode: PanelMode = riftPanelMode,
): BuildPanelData {
  const { user, role, threats, mapKey } = basis;
  const { detail } = stats;
  const rows = optionRows({ slot: stats.slot, detail: detailForTab(detail, tab) });
  const owned = user.items.map((entry) => String(entry.itemID));
  const completed = new Set(basis.completed);
  const ranked = rankSlotOptions(rows.rows, rows.baseline, data, completed, role, threats, mapKey);
  // A mode without advice (Arena, Swarm) shows no item, not even the one in progress.
  const options = mode.advice
    ? inProgressItem(
        ranked,
        rows.rows,
        rows.baseline,
        owned,
        data,
        completed,
        role,
        threats,
        mapKey,
      )
    : [];
  const mains = stats.slot?.mains ?? detail?.otp?.players;
  const active = live.activePlayer;
  const starters = mode.advice
    ? starterPlan(
        user,
        live.gameData.gameTime,
        mapKey,
        basis.position ?? "",
        role,
        detail?.starters,
        data,
      )
    : null;
  return {
    champion: basis.champion,
    slot: basis.slot,
    tab,
    vs: basis.vs,
    enemies: basis.enemies,
    source: rows.source,
    ...(stats.unreachable ? { statsUnreachable: true } : {}),
    games: rows.games,
    ...(mains != null ? { mains } : {}),
    options,
    next: mode.advice ? nextPurchase(options[0], owned, active.currentGold, data) : null,
    tags: threatTags(threats),
    objectives: liveObjectives(live, user.team),
    skills: skillAdvice(detail?.skills, active.level, active.abilities),
    starters,
    teamGold: laneBoard(live, data, user.team).teamGold,
    spikes,
    mode,
  };
}

function nextPurchase(
  top: SlotOption | undefined,
  owned: string[],
  gold: number,
  data: StaticData,
): PurchasePlan | null {
  if (!top) return null;
  const target = {
    id: top.id,
    name: top.name,
    cost: itemById(data, top.id)?.gold.total ?? 0,
    score: top.score,
    reasons: top.reasons,
    affordable: false,
  };
  return purchasePlan(target, owned, gold, data);
}
