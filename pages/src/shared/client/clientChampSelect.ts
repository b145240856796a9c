// The League client's champion-select session as the pages read it: the player's champion,
// position, map and spells, the lane enemies, the champions no longer to be had, and the bench.
import { readGameflowSession, sessionModeFacts } from "./clientGameflow";
import { readGameMode, type GameMode } from "../game/gameMode";
import { lcuRequest } from "./clientRequest";
import { isRecord } from "../basics/records";

export interface ChampSelectState {
  /** The player's champion, or the hovered one while none is picked. */
  championId: number;
  locked: boolean;
  /** `assignedPosition` as the client gives it (lower case), "" when absent. */
  position: string;
  mapId: number;
  /** The game's mode as the game flow (and the session's custom flag) tell it. */
  mode: GameMode;
  spell1Id: number;
  spell2Id: number;
  enemies: number[];
  unavailable: number[];
  bench: number[];
}

/** An id of the client's: a whole number above zero. */
const isPositiveId = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value > 0;

/** The id, or 0 when the field holds none. */
const idOrZero = (value: unknown): number => (isPositiveId(value) ? value : 0);

const positiveIds = (values: unknown): number[] =>
  Array.isArray(values) ? values.filter(isPositiveId) : [];

interface SessionMember {
  cellId: number;
  championId?: number;
  championPickIntent?: number;
  assignedPosition?: string;
  spell1Id?: number;
  spell2Id?: number;
}

interface ChampSelectSession {
  localPlayerCellId: number;
  isCustomGame?: boolean;
  myTeam: SessionMember[];
  theirTeam?: SessionMember[];
  bans?: { myTeamBans?: number[]; theirTeamBans?: number[] };
  actions?: { championId?: number; completed?: boolean }[][];
  benchChampions?: (number | { championId?: number })[];
}

/** The records of a list of the session's; a field that is no list holds none. */
const recordsOf = <T>(list: unknown): T[] =>
  Array.isArray(list) ? (list.filter(isRecord) as T[]) : [];

function unavailableChampions(
  session: ChampSelectSession,
  team: SessionMember[],
  me: SessionMember,
  enemies: number[],
) {
  const actions = (Array.isArray(session.actions) ? session.actions : [])
    .flatMap((turn) => recordsOf<{ championId?: number; completed?: boolean }>(turn))
    .filter((action) => action.completed === true);
  const bans = isRecord(session.bans) ? session.bans : {};
  const ids = [
    ...enemies,
    ...team.filter((member) => member !== me).map((member) => member.championId),
    ...(Array.isArray(bans.myTeamBans) ? bans.myTeamBans : []),
    ...(Array.isArray(bans.theirTeamBans) ? bans.theirTeamBans : []),
    ...actions.map((action) => action.championId),
  ];
  return positiveIds([...new Set(ids)]);
}

/** The player's champion-select state, or null when the player is not in the session's team. */
export async function getChampSelectState(): Promise<ChampSelectState | null> {
  const session = await lcuRequest<ChampSelectSession>("GET", "/lol-champ-select/v1/session");
  if (!isRecord(session) || !Array.isArray(session.myTeam)) {
    throw new Error("the champion-select session holds no team");
  }
  // One odd member leaves the others; without the player's own cell no member is the player.
  const team = recordsOf<SessionMember>(session.myTeam);
  const cell = session.localPlayerCellId;
  const me = typeof cell === "number" ? team.find((member) => member.cellId === cell) : undefined;
  if (!me) return null;
  const gameflow = await readGameflowSession();
  const own = idOrZero(me.championId);
  const theirs = recordsOf<SessionMember>(session.theirTeam);
  const enemies = positiveIds(theirs.map((member) => member.championId));
  const bench = (Array.isArray(session.benchChampions) ? session.benchChampions : []).map(
    (entry: unknown) => (isRecord(entry) ? entry.championId : entry),
  );
  const mapId = isRecord(gameflow) && isRecord(gameflow.map) ? gameflow.map.id : undefined;
  // Without a game flow to tell the mode, the mode is unknown: nothing is imported into it.
  const facts = sessionModeFacts(gameflow) ?? {};
  const mode = readGameMode({
    ...facts,
    custom: facts.custom === true || session.isCustomGame === true,
  });
  return {
    championId: own > 0 ? own : idOrZero(me.championPickIntent),
    locked: own > 0,
    position: typeof me.assignedPosition === "string" ? me.assignedPosition : "",
    mapId: isPositiveId(mapId) ? mapId : 11,
    mode,
    spell1Id: idOrZero(me.spell1Id),
    spell2Id: idOrZero(me.spell2Id),
    enemies,
    unavailable: unavailableChampions(session, team, me, enemies),
    bench: positiveIds(bench),
  };
}
