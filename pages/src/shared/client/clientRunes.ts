// The League client's rune pages and summoner spells: the client's recommended pages as
// options, the import of an option as the current page (with a read-back after a failed write,
// so the player's own page is never lost), and the spells with Flash on the player's side.
import type { ChampSelectState } from "./clientChampSelect";
import {
  CheckedFailure,
  errorText,
  idSegment,
  lcuRequest,
  neverSent,
  serialQueue,
} from "./clientRequest";
import { isRecord } from "../basics/records";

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

/** Adaptive Force, Adaptive Force, Health: completes a recommended page of 6 to 8 ids. */
export const statShardPadding: readonly number[] = [5008, 5008, 5011];
/** A rune page of this program's own. */
export const ownPagePattern = /^(?:brindleway|thorn mere)\b/i;
/** A rune page written by another rune tool. */
export const otherToolPagePattern =
  /^(?:blitz|moba|mobalytics|hexgate|porofessor|lolalytics|ionia|poro|u\.gg|op\.gg)\b/i;
export const flashSpellId = 4;

const fullSlotsText =
  "All rune page slots hold your own pages. " +
  "Select one to overwrite, or delete one, then import again.";
const pagesNotUnderstoodText =
  "The League client's answer about your rune pages wasn't understood.";

const runImport = serialQueue();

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

/**
 * Puts the player's page back: done, refused (the client answered no, or the request never went
 * out), or unknown (the answer was lost).
 */
const restorePage = (page: RunePage): Promise<Restore> =>
  lcuRequest("POST", pagesPath, bodyOf(page)).then(
    () => "done",
    (error: unknown) =>
      /^\d{3} /.test(errorText(error)) || neverSent(error) ? "refused" : "unknown",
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
 * missing, and the next read tells whether that took. When no read answers, `unseen` says what
 * is known without one: the page is still there (its delete was refused), it is to be put back
 * anyway (a second copy can be deleted and a lost page cannot), or it is not (a second copy of
 * ours is never made); nothing is put back blindly after a put-back that may have taken. Throws
 * the failure, with what is known to be in the client, unless the import took place; marked lost
 * when the replaced page may not be back.
 */
async function settleFailedWrite(
  failure: unknown,
  created: PageBody,
  before: RunePage[],
  replaced: RunePage | undefined,
  unseen: ReturnType<typeof withoutReadBack>,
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
  let mayBeBack = false;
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
    if (now !== null && replaced) {
      const restore = await restorePage(replaced);
      if (restore === "done") throw new CheckedFailure(failure, putBackText(replaced));
      mayBeBack ||= restore === "unknown";
    }
  }
  if (!replaced) throw new CheckedFailure(failure, notReadBackText);
  const name = replaced.name;
  if (!lastRead && !missing && unseen === "there") throw failure;
  const blind = !lastRead && (mayBeBack || unseen === "unknown");
  const restored = blind ? "unknown" : await restorePage(replaced);
  if (restored === "done") {
    const found = missing ? "" : `${notReadBackText} `;
    throw new CheckedFailure(failure, `${found}${putBackText(replaced)}`);
  }
  if (!missing) {
    throw new CheckedFailure(
      failure,
      `The rune pages could not be read back, so your rune page "${name}" may be missing.`,
      true,
    );
  }
  // Refused just after a read that found it gone: then it is known to be lost.
  throw new CheckedFailure(
    failure,
    restored === "refused" && lastRead
      ? `Your rune page "${name}" was deleted and could not be put back.`
      : `Your rune page "${name}" was deleted and may not have been put back.`,
    true,
  );
}

/**
 * What is known of the replaced page when no read-back answers. An answered refusal was not
 * carried out; a lost answer may have been either way, and putting our own page back then could
 * make a second copy of it.
 */
function withoutReadBack(failure: unknown, deleted: boolean, own: boolean) {
  const refused = /^\d{3} /.test(errorText(failure)) || neverSent(failure);
  if (deleted) return refused || !own ? "put back" : "unknown";
  if (refused) return "there";
  return own ? "unknown" : "put back";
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
  const own = replaced !== undefined && ownPagePattern.test(replaced.name ?? "");
  let deleted = false;
  try {
    if (deletePath !== null) await lcuRequest("DELETE", deletePath);
    deleted = deletePath !== null;
    await lcuRequest("POST", pagesPath, created);
  } catch (failure) {
    // A write none of which went out changed nothing: unless a delete took place before it,
    // there is nothing to read back and nothing to put back.
    if (neverSent(failure) && !deleted) throw failure;
    const unseen = withoutReadBack(failure, deleted, own);
    await settleFailedWrite(failure, created, pages, replaced, unseen);
  }
}

/**
 * Writes the option as the current rune page named after the champion, replacing a page of ours,
 * or making room when the slots are full. Imports run one at a time.
 */
export function importRunePage(option: RuneOption, championName: string): Promise<void> {
  return runImport(() => importRunePageNow(option, championName));
}

/** True when an import failed after a page was deleted that may not be back in the client. */
export const leftPageMissing = (error: unknown): boolean =>
  error instanceof CheckedFailure && error.lost;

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
