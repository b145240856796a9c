// The pages' door to the League client, the running game and the overlay settings: the three
// command wrappers and every League client operation the pages perform.
import { appCommands, callApp } from "./commands";
import { type LiveGameData, readLiveGame } from "./liveGame";
import { isRecord } from "./records";

export type {
  ActivePlayer,
  LiveEvent,
  LiveGameData,
  LiveItem,
  LivePlayer,
  LiveScores,
} from "./liveGame";

export type ItemsMode = "tab" | "always" | "off";

/** The overlay settings the main window pushes to the native side; every key is required. */
export interface OverlayConfig {
  inGame: boolean;
  itemsMode: ItemsMode;
  lanes: boolean;
  scout: boolean;
  early: boolean;
  lanesPreview: boolean;
  minimap: boolean;
  minimapLeft: boolean;
  hud: boolean;
  overlayPreview: boolean;
}

/** The League client's phase name, exactly as the client gives it. */
export type GameflowPhase =
  | "None"
  | "Lobby"
  | "Matchmaking"
  | "ReadyCheck"
  | "ChampSelect"
  | "GameStart"
  | "InProgress"
  | "Reconnect"
  | "WaitingForStats"
  | "PreEndOfGame"
  | "EndOfGame"
  | (string & {});

export interface ChampSelectState {
  /** The player's champion, or the hovered one while none is picked. */
  championId: number;
  locked: boolean;
  /** `assignedPosition` as the client gives it (lower case), "" when absent. */
  position: string;
  mapId: number;
  spell1Id: number;
  spell2Id: number;
  enemies: number[];
  unavailable: number[];
  bench: number[];
}

export interface RuneOptionStats {
  games: number;
  winRate: number;
  label: string;
}

/** A rune page to import. */
export interface RuneOption {
  primaryStyleId: number;
  subStyleId: number;
  perkIds: number[];
  spellIds: number[];
  position: string;
  stats?: RuneOptionStats;
}

/** A lobby pick slot of the client's; only `perks`, `spell1` and `spell2` are written. */
export interface LobbySlot {
  championId?: number;
  positionPreference?: string;
  perks?: unknown;
  spell1?: number;
  spell2?: number;
  [key: string]: unknown;
}

export interface LobbyPicks {
  queueId: number;
  slots: LobbySlot[];
}

export type WindowMode = "fullscreen" | "windowed" | "borderless";

/** Sends one request to the League client's local API; rejects with the host's error text. */
export function lcuRequest<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  return callApp<T>(appCommands.lcuRequest, { method, path, body: body ?? null });
}

/** The running game's whole snapshot; rejects (for example "No game running") without a game. */
export async function getLiveGameData(): Promise<LiveGameData> {
  return readLiveGame(await callApp<unknown>(appCommands.liveGameData));
}

/** Pushes the overlay settings to the native side. */
export async function setOverlayState(config: OverlayConfig): Promise<void> {
  await callApp(appCommands.setOverlayState, { config });
}

export const windowModes: readonly WindowMode[] = ["fullscreen", "windowed", "borderless"];
/** Adaptive Force, Adaptive Force, Health: completes a recommended page of 6 to 8 ids. */
export const statShardPadding: readonly number[] = [5008, 5008, 5011];
/** A rune page of this program's own. */
export const ownPagePattern = /^(?:brindleway|thorn mere)\b/i;
/** A rune page written by another rune tool. */
export const otherToolPagePattern =
  /^(?:blitz|moba|mobalytics|hexgate|porofessor|lolalytics|ionia|poro|u\.gg|op\.gg)\b/i;
export const flashSpellId = 4;
export const lobbyPickQueues: readonly number[] = [480, 490];
/** More picks than a lobby gives a player: a longer list of slots is shown cut to this (and
 * written back whole). */
export const maxLobbySlots = 5;
export const playerSlotPaths: readonly string[] = [
  "/lol-lobby/v1/lobby/members/localMember/player-slots",
  "/lol-lobby/v2/lobby/members/localMember/player-slots",
];

const fullSlotsText =
  "All rune page slots hold your own pages. " +
  "Select one to overwrite, or delete one, then import again.";
const pickGoneText = "That pick isn't in the lobby any more.";
const pagesNotUnderstoodText =
  "The League client's answer about your rune pages wasn't understood.";
const queueCacheMs = 20_000;

const errorText = (error: unknown) => String(error);

const statusLine = /^\d{3} [^:\n]*: /;

/**
 * A failure as the player reads it: where the client answered with its JSON error, the error's
 * `message`; otherwise the whole text (which the log always keeps).
 */
export function clientMessage(failure: unknown): string {
  if (failure instanceof CheckedFailure) {
    return `${clientMessage(failure.failure)} ${failure.outcome}`;
  }
  const text = failure instanceof Error ? failure.message : String(failure);
  const head = statusLine.exec(text);
  if (!head) return text;
  try {
    const body: unknown = JSON.parse(text.slice(head[0].length));
    const message = isRecord(body) ? body.message : undefined;
    if (typeof message === "string" && message.trim() !== "") return message.trim();
  } catch {
    // Not the client's JSON error: the text stands as it is.
  }
  return text;
}

/** True when the client had no one to hand the request to yet; worth one retry. */
export function isNoActiveDelegate(error: unknown): boolean {
  return errorText(error).toLowerCase().includes("no active delegate");
}

/** True when the client does not know the path. */
export function isMissingEndpoint(error: unknown): boolean {
  const text = errorText(error);
  return text.includes("Invalid URI format") || text.includes("RESOURCE_NOT_FOUND");
}

/** An id as a League client path segment; refuses anything but a non-negative integer. */
export function idSegment(value: unknown, what: string): string {
  if (typeof value !== "number" || !Number.isSafeInteger(value)) {
    throw new Error(`${what} is not an integer: ${String(value)}`);
  }
  if (value < 0) throw new Error(`${what} is not a valid id: ${value}`);
  return String(value);
}

/** Runs tasks one after another, each starting when the one before has settled. */
export function serialQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(task: () => Promise<T>): Promise<T> => {
    const run = tail.then(() => task());
    tail = run.catch(() => undefined);
    return run;
  };
}

const runImport = serialQueue();
const runLobbyWrite = serialQueue();

/** An id of the client's: a whole number above zero. */
const isPositiveId = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value > 0;

/** The id, or 0 when the field holds none. */
const idOrZero = (value: unknown): number => (isPositiveId(value) ? value : 0);

const positiveIds = (values: unknown): number[] =>
  Array.isArray(values) ? values.filter(isPositiveId) : [];

export function getGameflowPhase(): Promise<GameflowPhase> {
  return lcuRequest<GameflowPhase>("GET", "/lol-gameflow/v1/gameflow-phase");
}

export function acceptReadyCheck(): Promise<unknown> {
  return lcuRequest("POST", "/lol-matchmaking/v1/ready-check/accept");
}

const gameSettingsPath = "/lol-game-settings/v1/game-settings";

export async function getWindowMode(): Promise<WindowMode | null> {
  const settings = await lcuRequest<unknown>("GET", gameSettingsPath);
  if (!isRecord(settings)) throw new Error("the game settings reply holds no settings");
  const mode = isRecord(settings.General) ? settings.General.WindowMode : undefined;
  return typeof mode === "number" ? (windowModes[mode] ?? null) : null;
}

export async function setBorderless(): Promise<void> {
  const body = { General: { WindowMode: windowModes.indexOf("borderless") } };
  await lcuRequest("PATCH", gameSettingsPath, body);
  await lcuRequest("POST", "/lol-game-settings/v1/save").catch(() => undefined);
}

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
  myTeam: SessionMember[];
  theirTeam?: SessionMember[];
  bans?: { myTeamBans?: number[]; theirTeamBans?: number[] };
  actions?: { championId?: number; completed?: boolean }[][];
  benchChampions?: (number | { championId?: number })[];
}

interface GameflowSession {
  map?: { id?: number };
  gameData?: { queue?: { id?: number } };
}

const readGameflowSession = () =>
  lcuRequest<GameflowSession | null>("GET", "/lol-gameflow/v1/session").catch(() => null);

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
  return {
    championId: own > 0 ? own : idOrZero(me.championPickIntent),
    locked: own > 0,
    position: typeof me.assignedPosition === "string" ? me.assignedPosition : "",
    mapId: isPositiveId(mapId) ? mapId : 11,
    spell1Id: idOrZero(me.spell1Id),
    spell2Id: idOrZero(me.spell2Id),
    enemies,
    unavailable: unavailableChampions(session, team, me, enemies),
    bench: positiveIds(bench),
  };
}

type PerkRef = number | { id?: number } | null;

interface RecommendedPage {
  keystone?: PerkRef;
  perks?: PerkRef[];
  primaryPerkStyleId?: number;
  primaryStyleId?: number;
  secondaryPerkStyleId?: number;
  subStyleId?: number;
  summonerSpellIds?: number[];
  summonerSpells?: number[];
  position?: string;
}

const perkId = (perk: PerkRef | undefined) => {
  const id = typeof perk === "number" ? perk : perk?.id;
  return typeof id === "number" && Number.isSafeInteger(id) && id > 0 ? id : undefined;
};

/**
 * One of the client's recommended pages as an importable option; null when unusable. The client
 * names the keystone beside the perks, which need not hold it first (or at all): it goes first. A
 * page that names no keystone is not imported; one without the field leads with its first perk.
 */
export function toRuneOption(page: RecommendedPage): RuneOption | null {
  const listed = (Array.isArray(page.perks) ? page.perks : [])
    .map(perkId)
    .filter((id): id is number => id !== undefined);
  const keystone = "keystone" in page ? perkId(page.keystone) : listed[0];
  if (keystone === undefined) return null;
  const perks = [keystone, ...listed.filter((id) => id !== keystone)];
  const primaryStyleId = page.primaryPerkStyleId || page.primaryStyleId;
  const subStyleId = page.secondaryPerkStyleId || page.subStyleId;
  if (!primaryStyleId || !subStyleId || perks.length < 6) return null;
  const perkIds =
    perks.length >= 9 ? perks.slice(0, 9) : [...perks.slice(0, 6), ...statShardPadding];
  return {
    primaryStyleId,
    subStyleId,
    perkIds,
    spellIds: page.summonerSpellIds ?? page.summonerSpells ?? [],
    position: page.position ?? "",
  };
}

/** The client's recommended pages for the state's position, else for "NONE". */
export async function getRecommendedPages(state: ChampSelectState): Promise<RuneOption[]> {
  const champion = idSegment(state.championId, "champion id");
  const map = idSegment(state.mapId, "map id");
  const positions = [...new Set([state.position.toUpperCase(), "NONE"].filter(Boolean))];
  for (const position of positions) {
    const path =
      `/lol-perks/v1/recommended-pages/champion/${champion}` +
      `/position/${encodeURIComponent(position)}/map/${map}`;
    const pages = await lcuRequest<RecommendedPage[] | null>("GET", path).catch(() => null);
    const options = (Array.isArray(pages) ? pages : [])
      .map(toRuneOption)
      .filter((option): option is RuneOption => option !== null);
    if (options.length > 0) return options;
  }
  return [];
}

interface RunePage {
  id: number;
  name: string;
  primaryStyleId: number;
  subStyleId: number;
  selectedPerkIds: number[];
  current?: boolean;
  isEditable?: boolean;
  isDeletable?: boolean;
}

const pagesPath = "/lol-perks/v1/pages";

/** The page an import replaces: our own, else another tool's, else the current one. */
function pageToReplace(pages: RunePage[]): RunePage | undefined {
  const candidates = pages.filter((page) => page.isEditable === true && page.isDeletable !== false);
  return (
    candidates.find((page) => ownPagePattern.test(page.name ?? "")) ??
    candidates.find((page) => otherToolPagePattern.test(page.name ?? "")) ??
    candidates.find((page) => page.current === true)
  );
}

async function slotsFull(): Promise<boolean> {
  const inventory = await lcuRequest<{ canAddCustomPage?: boolean } | null>(
    "GET",
    "/lol-perks/v1/inventory",
  ).catch(() => null);
  return inventory?.canAddCustomPage === false;
}

/** The player's rune pages; an answer that is not a list of records is not understood. */
async function readPages(): Promise<RunePage[]> {
  const pages = await lcuRequest<unknown>("GET", pagesPath);
  if (!Array.isArray(pages) || !pages.every(isRecord)) throw new Error(pagesNotUnderstoodText);
  return pages as unknown as RunePage[];
}

/** A write that failed, with what a read-back found the client to hold afterwards. */
export class CheckedFailure extends Error {
  constructor(
    readonly failure: unknown,
    readonly outcome: string,
  ) {
    super(`${errorText(failure)} ${outcome}`);
  }
}

type PageBody = Pick<RunePage, "name" | "primaryStyleId" | "subStyleId" | "selectedPerkIds"> & {
  current: boolean;
};

const bodyOf = (page: RunePage): PageBody => ({
  name: page.name,
  primaryStyleId: page.primaryStyleId,
  subStyleId: page.subStyleId,
  selectedPerkIds: page.selectedPerkIds,
  current: page.current === true,
});

/** Pauses before each read-back after the first: a restarting client answers a later call. */
export const readBackPausesMs = [1000, 2000, 4000, 8000] as const;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const sameIds = (a: unknown, b: readonly number[]) =>
  Array.isArray(a) && a.length === b.length && a.every((id, i) => id === b[i]);

const sameContent = (page: RunePage, body: PageBody) =>
  page.primaryStyleId === body.primaryStyleId &&
  page.subStyleId === body.subStyleId &&
  sameIds(page.selectedPerkIds, body.selectedPerkIds);

const putBackText = (page: RunePage) => `Your rune page "${page.name}" was put back.`;
const notReadBackText = "The rune pages could not be read back.";

type Restore = "done" | "refused" | "unknown";

/** Puts the player's page back: done, refused by the client, or unknown (the answer was lost). */
const restorePage = (page: RunePage): Promise<Restore> =>
  lcuRequest("POST", pagesPath, bodyOf(page)).then(
    () => "done",
    (error: unknown) => (/^\d{3} /.test(errorText(error)) ? "refused" : "unknown"),
  );

/** Keeps one new page of ours (the current one, else the last) and deletes the others. */
async function keepOneOf(ours: RunePage[]): Promise<void> {
  const kept = ours.find((page) => page.current === true) ?? ours[ours.length - 1];
  for (const extra of ours.filter((page) => page !== kept && Number.isSafeInteger(page.id))) {
    await lcuRequest("DELETE", `${pagesPath}/${idSegment(extra.id, "page id")}`).catch(
      () => undefined,
    );
  }
}

/**
 * After a failed delete or create, whose answer may have been lost after the client acted, the
 * pages are read back, again after a pause while the client does not answer (it may be
 * restarting). When a new page of ours is there the import took place (a second copy is
 * removed). When it is not, the player's replaced page is put back whenever a read finds it
 * missing, and the next read tells whether that took; when no read answers it is put back
 * anyway, since a second copy can be deleted and a lost page cannot. Throws the failure, with
 * what is known to be in the client, unless the import took place.
 */
async function settleFailedWrite(
  failure: unknown,
  created: PageBody,
  before: RunePage[],
  replaced: RunePage | undefined,
): Promise<void> {
  const earlier = new Set(before.map((page) => page.id));
  // A copy of the player's page put back; when it bears the name of ours, its runes tell.
  const isCopy = (page: RunePage) =>
    replaced !== undefined &&
    page.name === replaced.name &&
    (replaced.name !== created.name ||
      (sameContent(page, bodyOf(replaced)) && !sameContent(page, created)));
  let missing = false;
  let lastRead = false;
  for (let round = 0; round <= readBackPausesMs.length; round++) {
    if (round > 0) await sleep(readBackPausesMs[round - 1]);
    const now = await readPages().catch(() => null);
    lastRead = now !== null;
    if (now !== null) {
      const fresh = now.filter((page) => !earlier.has(page.id));
      const copy = fresh.find(isCopy);
      const ours = fresh.filter((page) => page.name === created.name && page !== copy);
      if (ours.length > 0) return keepOneOf(ours);
      if (!replaced || now.some((page) => page.id === replaced.id)) throw failure;
      if (copy) throw new CheckedFailure(failure, putBackText(replaced));
      missing = true;
    }
    // The last read-back is followed by the last put-back, below.
    if (round === readBackPausesMs.length) break;
    if (now !== null && replaced && (await restorePage(replaced)) === "done") {
      throw new CheckedFailure(failure, putBackText(replaced));
    }
  }
  if (!replaced) throw new CheckedFailure(failure, notReadBackText);
  const restored = await restorePage(replaced);
  const name = replaced.name;
  if (restored === "done") {
    const found = missing ? "" : `${notReadBackText} `;
    throw new CheckedFailure(failure, `${found}${putBackText(replaced)}`);
  }
  if (!missing) {
    throw new CheckedFailure(
      failure,
      `The rune pages could not be read back, so your rune page "${name}" may be missing.`,
    );
  }
  // Refused just after a read that found it gone: then it is known to be lost.
  throw new CheckedFailure(
    failure,
    restored === "refused" && lastRead
      ? `Your rune page "${name}" was deleted and could not be put back.`
      : `Your rune page "${name}" was deleted and may not have been put back.`,
  );
}

async function importRunePageNow(option: RuneOption, championName: string): Promise<void> {
  const pages = await readPages();
  const chosen = pageToReplace(pages);
  const full = await slotsFull();
  if (!chosen && full) throw new Error(fullSlotsText);
  const replaced = chosen && (full || ownPagePattern.test(chosen.name ?? "")) ? chosen : undefined;
  const deletePath = replaced ? `${pagesPath}/${idSegment(replaced.id, "page id")}` : null;
  const created: PageBody = {
    name: `Brindleway: ${championName}`,
    primaryStyleId: option.primaryStyleId,
    subStyleId: option.subStyleId,
    selectedPerkIds: option.perkIds,
    current: true,
  };
  try {
    if (deletePath !== null) await lcuRequest("DELETE", deletePath);
    await lcuRequest("POST", pagesPath, created);
  } catch (failure) {
    await settleFailedWrite(failure, created, pages, replaced);
  }
}

/**
 * Writes the option as the current rune page named after the champion, replacing a page of ours,
 * or making room when the slots are full. Imports run one at a time.
 */
export function importRunePage(option: RuneOption, championName: string): Promise<void> {
  return runImport(() => importRunePageNow(option, championName));
}

/** Orders a spell pair so that Flash stays on the side where the player has it now. */
export function orderSpells(first: number, second: number, currentFirst: number): [number, number] {
  const flashFirstNow = currentFirst === flashSpellId;
  if (first === flashSpellId && !flashFirstNow) return [second, first];
  if (second === flashSpellId && flashFirstNow) return [second, first];
  return [first, second];
}

export async function setSummonerSpells(
  spellIds: number[],
  state: ChampSelectState,
): Promise<void> {
  if (spellIds.length < 2) return;
  const [spell1Id, spell2Id] = orderSpells(spellIds[0], spellIds[1], state.spell1Id);
  await lcuRequest("PATCH", "/lol-champ-select/v1/session/my-selection", { spell1Id, spell2Id });
}

let queueCache: { at: number; id: number | null } | null = null;

/** The current queue id, answered from a 20 s cache; a failed read is cached as null. */
export async function getCurrentQueueId(): Promise<number | null> {
  if (queueCache && Date.now() - queueCache.at < queueCacheMs) return queueCache.id;
  const session = await readGameflowSession();
  const id = session?.gameData?.queue?.id;
  queueCache = { at: Date.now(), id: typeof id === "number" ? id : null };
  return queueCache.id;
}

interface Lobby {
  gameConfig?: { queueId?: number };
  localMember?: { playerSlots?: LobbySlot[] };
}

/** The Swiftplay or Quickplay lobby's queue and the local member's slots exactly as the client
 * holds them; null for another lobby or none. */
async function readLobbySlots(): Promise<{ queueId: number; slots: unknown[] } | null> {
  const lobby = await lcuRequest<Lobby | null>("GET", "/lol-lobby/v2/lobby").catch(() => null);
  if (typeof lobby !== "object" || lobby === null) return null;
  const queueId = lobby.gameConfig?.queueId;
  if (typeof queueId !== "number" || !lobbyPickQueues.includes(queueId)) return null;
  const slots: unknown = lobby.localMember?.playerSlots;
  return { queueId, slots: Array.isArray(slots) ? slots : [] };
}

/** The player's lobby pick slots in the Swiftplay and Quickplay queues; null elsewhere. */
export async function getLobbyPicks(): Promise<LobbyPicks | null> {
  const lobby = await readLobbySlots();
  if (!lobby) return null;
  // A slot that is no record is a pick the page cannot read: it is shown as one not yet chosen.
  const shown = lobby.slots.slice(0, maxLobbySlots);
  return { queueId: lobby.queueId, slots: shown.map((slot) => (isRecord(slot) ? slot : {})) };
}

function parsePerks(perks: unknown): Record<string, unknown> {
  if (isRecord(perks)) return perks;
  if (typeof perks !== "string" || perks.trim() === "") return {};
  try {
    const parsed: unknown = JSON.parse(perks);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

/** The slot with the option's runes and, when it has two, its spells. */
function withPick(slot: LobbySlot, option: RuneOption): LobbySlot {
  const perks = {
    ...parsePerks(slot.perks),
    perkIds: option.perkIds,
    perkStyle: option.primaryStyleId,
    perkSubStyle: option.subStyleId,
  };
  const next: LobbySlot = { ...slot, perks: isRecord(slot.perks) ? perks : JSON.stringify(perks) };
  if (option.spellIds.length >= 2) {
    const current = slot.spell1 ?? 0;
    [next.spell1, next.spell2] = orderSpells(option.spellIds[0], option.spellIds[1], current);
  }
  return next;
}

async function setLobbyPickNow(
  slotIndex: number,
  option: RuneOption,
  championId: number | undefined,
): Promise<void> {
  const lobby = await readLobbySlots();
  const slot: unknown = lobby?.slots[slotIndex];
  if (!lobby || !isRecord(slot)) throw new Error(pickGoneText);
  // The player may have changed the pick since the page was chosen: those runes are not for it.
  if (championId !== undefined && slot.championId !== championId) throw new Error(pickGoneText);
  // Every slot goes back, the other ones as the client gave them, however many there are.
  const slots = lobby.slots.map((other, i) => (i === slotIndex ? withPick(slot, option) : other));
  let lastError: unknown;
  for (const path of playerSlotPaths) {
    try {
      await lcuRequest("PUT", path, slots);
      return;
    } catch (error) {
      if (!isMissingEndpoint(error)) throw error;
      lastError = error;
    }
  }
  throw new Error(`League didn't accept the pick update (${errorText(lastError)}).`);
}

/**
 * Writes the option into one lobby pick slot; with `championId`, only while the slot still holds
 * that champion. Lobby-pick writes run one at a time, since each writes back the whole lobby.
 */
export function setLobbyPick(
  slotIndex: number,
  option: RuneOption,
  championId?: number,
): Promise<void> {
  return runLobbyWrite(() => setLobbyPickNow(slotIndex, option, championId));
}
