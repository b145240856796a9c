// Item, champion, rune and summoner-spell data from the publisher's static-data CDN, which the
// host loads once for every page, with the image addresses built from the same CDN.
import { useEffect, useRef, useState } from "preact/hooks";
import { isRecord } from "../basics/records";
import { appCommands, callApp } from "../host/commands";
import { cdnOrigin } from "../host/deployment";
import { storeText } from "../settings/storedSettings";
import { useKeyed } from "../ui/useLoad";

/** The CDN's base address, without a trailing slash. */
export const cdnBaseUrl = cdnOrigin;

/** An entry of item.json; the record keeps every field the CDN delivers. */
export interface ItemData {
  name: string;
  description: string;
  tags: string[];
  gold: { total: number; purchasable: boolean; [key: string]: unknown };
  into?: string[];
  from?: string[];
  maps: Record<string, boolean>;
  inStore?: boolean;
  hideFromAll?: boolean;
  requiredChampion?: string;
  requiredAlly?: string;
  [key: string]: unknown;
}

/** An entry of champion.json. */
export interface ChampionData {
  /** The id name: the key of `StaticData.champions` and of the champion image. */
  id: string;
  /** The numeric champion id as text. */
  key: string;
  name: string;
  tags: string[];
  info: { attack: number; magic: number; [key: string]: unknown };
  [key: string]: unknown;
}

export interface RuneData {
  id: number;
  name: string;
  /** Image path relative to the CDN's image root. */
  icon: string;
  [key: string]: unknown;
}

export interface RuneSlotData {
  runes: RuneData[];
  [key: string]: unknown;
}

/** An entry of runesReforged.json. */
export interface RuneStyleData {
  id: number;
  name: string;
  icon: string;
  slots: RuneSlotData[];
  [key: string]: unknown;
}

/** An entry of summoner.json. */
export interface SummonerSpellData {
  /** The spell's image name. */
  id: string;
  name: string;
  /** The numeric spell id the League client uses, as text. */
  key: string;
  [key: string]: unknown;
}

export interface StaticData {
  version: string;
  items: Record<string, ItemData>;
  champions: Record<string, ChampionData>;
  championsByKey: Map<number, ChampionData>;
  runeStyles: RuneStyleData[];
  runes: Map<number, RuneData>;
  spells: Map<number, SummonerSpellData>;
}

export interface StaticDataState {
  data: StaticData | null;
  error: string | null;
}

/** Display names of the rune stat shards by perk id. */
export const statShardNames: Readonly<Record<number, string>> = {
  5001: "Health Scaling",
  5005: "Attack Speed",
  5007: "Ability Haste",
  5008: "Adaptive Force",
  5010: "Move Speed",
  5011: "Health",
  5013: "Tenacity and Slow Resist",
};

/** Why the static data could not be had; a status keeps the text "{status} fetching {url}". */
export class CdnError extends Error {
  constructor(
    readonly reason: "unreachable" | "status" | "unreadable",
    message: string,
    readonly status = 0,
  ) {
    super(message);
  }
}

/** The host's error text of a failed load, read back into its kind: "{status} fetching {url}"
 * for an answer outside 2xx, "no reply fetching {url}: …" when nothing came back, and anything
 * else a reply that could not be read (or no answer of the host at all). */
export function cdnErrorOf(text: string): CdnError {
  const status = /^(\d{3}) fetching /.exec(text);
  if (status) return new CdnError("status", text, Number(status[1]));
  if (text.startsWith("no reply fetching ")) return new CdnError("unreachable", text);
  return new CdnError("unreadable", text);
}

/** The cause of a failed load as a player reads it. */
export function staticDataFailureText(failure: unknown): string {
  if (failure instanceof CdnError && failure.reason === "unreachable") {
    return "no connection to Riot's servers. Check your internet connection.";
  }
  if (failure instanceof CdnError && failure.reason === "status") {
    return `Riot's servers answered with error ${failure.status}.`;
  }
  // An unreadable body, or files without the expected records.
  return "Riot's servers sent a reply that can't be read.";
}

/** What an overlay says in one line while the static data is missing; the build panel's line
 * for the statistics service reads alike. */
export const staticDataMissingText = "Can't load Riot's game data. Retrying…";

/** Files records under their numeric key; a key that is not a number is left out. */
function byNumericKey<T extends { key: string }>(records: Iterable<T>): Map<number, T> {
  const map = new Map<number, T>();
  for (const record of records) {
    if (isRecord(record) && /^\d+$/.test(String(record.key))) map.set(Number(record.key), record);
  }
  return map;
}

function runesById(styles: RuneStyleData[]): Map<number, RuneData> {
  const map = new Map<number, RuneData>();
  for (const style of styles) {
    for (const slot of Array.isArray(style?.slots) ? style.slots : []) {
      for (const rune of Array.isArray(slot?.runes) ? slot.runes : []) {
        if (isRecord(rune)) map.set(rune.id, rune);
      }
    }
  }
  return map;
}

/**
 * Loads the newest version's data through the host, which fetches the CDN's files once for the
 * whole program and hands every page the same answer: the version, the item, champion and spell
 * files' records and the rune styles. No partial record is ever produced.
 */
export async function fetchStaticData(): Promise<StaticData> {
  let answer: unknown;
  try {
    answer = await callApp<unknown>(appCommands.staticData);
  } catch (e) {
    throw cdnErrorOf(String(e));
  }
  const loaded = isRecord(answer) ? answer : {};
  const { version, items, champions, runeStyles, spells } = loaded;
  if (
    typeof version !== "string" ||
    version === "" ||
    !isRecord(items) ||
    !isRecord(champions) ||
    !Array.isArray(runeStyles) ||
    !isRecord(spells)
  ) {
    throw new CdnError("unreadable", "the host's static data lacks a version or its records");
  }
  const championRecords = champions as Record<string, ChampionData>;
  const styles = runeStyles as RuneStyleData[];
  return {
    version,
    items: items as Record<string, ItemData>,
    champions: championRecords,
    championsByKey: byNumericKey(Object.values(championRecords)),
    runeStyles: styles,
    runes: runesById(styles),
    spells: byNumericKey(Object.values(spells as Record<string, SummonerSpellData>)),
  };
}

let pending: Promise<StaticData> | null = null;
/** A load of this page failed since its last success. */
let failedSince = false;

/** The page's one shared load; a failed load is dropped so the next call starts afresh. The
 * first success after a failure tells the other windows' pages to try at once. */
export function loadStaticData(): Promise<StaticData> {
  if (!pending) {
    const load = fetchStaticData();
    pending = load;
    load.then(
      () => {
        if (failedSince) tellOtherPages();
        failedSince = false;
      },
      () => {
        failedSince = true;
        if (pending === load) pending = null;
      },
    );
  }
  return pending;
}

/** The wait before the next try after the given number of failed ones: 5 s, then 10 s each
 * time, so a page has its data within about 10 s of the network's return. */
export function staticDataRetryMs(failures: number): number {
  return failures <= 1 ? 5_000 : 10_000;
}

/** The components waiting for their next try after a failed load, each handed the load to
 * wait for when the try is asked for ("Try again"), none when its own wait is over. */
const waitingToRetry = new Set<(load?: Promise<StaticData>) => void>();

/** The signal between the program's windows, which share web storage: a page writes a new text
 * under this key when the player asks to try again or when its load succeeded after a failure,
 * and the web view's storage event tells every other page to try at once. Its text means
 * nothing beyond being new. */
export const staticDataTrySignal = "staticDataTry";
let signals = 0;

function tellOtherPages(): void {
  // Storage only announces a changed text, so each signal is one of its own.
  storeText(staticDataTrySignal, `${Date.now()}.${(signals += 1)}`);
}

let following = false;

/** Starts following the other windows' signals, once per page. */
function followOtherPages(): void {
  if (following) return;
  following = true;
  window.addEventListener("storage", (event) => {
    if (event.key === staticDataTrySignal && waitingToRetry.size > 0) void retryHere();
  });
}

/** Tries the load again now in every component of this page that waits after a failure: one
 * load for all of them. Gives whether that load succeeded. */
function retryHere(): Promise<boolean> {
  const load = loadStaticData();
  for (const retry of [...waitingToRetry]) retry(load);
  return load.then(
    () => true,
    () => false,
  );
}

/** "Try again": tries the load again now in every component that waits after a failure, in
 * this page and, through the signal, in every other window's. Gives whether this page's load
 * succeeded. */
export function retryStaticData(): Promise<boolean> {
  tellOtherPages();
  return retryHere();
}

/**
 * The static data for a component: both null while loading, then exactly one of them set. A
 * failed load is tried again after a short wait until one succeeds, or at once on
 * `retryStaticData` or another window's signal, so a page that started without a network gets
 * its data once the network is back; the error stays set meanwhile.
 */
export function useStaticData(): StaticDataState {
  const [state, setState] = useState<StaticDataState>({ data: null, error: null });
  const [failures, setFailures] = useState(0);
  // The load a "Try again" started, which the next run of the effect waits for: asking anew
  // there could find that load already failed and dropped, and start a second one.
  const handed = useRef<Promise<StaticData> | null>(null);
  const { begin } = useKeyed([failures]);
  useEffect(() => {
    const still = begin();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const retry = (load?: Promise<StaticData>) => {
      waitingToRetry.delete(retry);
      clearTimeout(timer);
      handed.current = load ?? null;
      setFailures(failures + 1);
    };
    const load = handed.current ?? loadStaticData();
    handed.current = null;
    load.then(
      (data) => still() && setState({ data, error: null }),
      (e: unknown) => {
        if (!still()) return;
        setState({ data: null, error: staticDataFailureText(e) });
        followOtherPages();
        waitingToRetry.add(retry);
        timer = setTimeout(retry, staticDataRetryMs(failures + 1));
      },
    );
    return () => {
      waitingToRetry.delete(retry);
      clearTimeout(timer);
    };
  }, [failures, begin]);
  return state;
}

// Image addresses. Every value is encoded as one path segment: ids and names come from the CDN
// and the live game, and must not be able to change the address beyond their own segment.
const seg = (value: string | number) => encodeURIComponent(String(value));

export function itemIconUrl(version: string, itemId: string | number): string {
  return `${cdnBaseUrl}/cdn/${seg(version)}/img/item/${seg(itemId)}.png`;
}

export function championIconUrl(version: string, championId: string): string {
  return `${cdnBaseUrl}/cdn/${seg(version)}/img/champion/${seg(championId)}.png`;
}

export function spellIconUrl(version: string, spellId: string): string {
  return `${cdnBaseUrl}/cdn/${seg(version)}/img/spell/${seg(spellId)}.png`;
}

export function profileIconUrl(version: string, iconId: string | number): string {
  return `${cdnBaseUrl}/cdn/${seg(version)}/img/profileicon/${seg(iconId)}.png`;
}

/** A rune's or style's `icon`, a path below the CDN's image root. */
export function cdnImageUrl(path: string): string {
  const segments = path.split("/").filter((s) => s !== "" && s !== "." && s !== "..");
  return `${cdnBaseUrl}/cdn/img/${segments.map(seg).join("/")}`;
}

export function championSplashUrl(championId: string): string {
  return `${cdnBaseUrl}/cdn/img/champion/splash/${seg(championId)}_0.jpg`;
}

/** The Summoner's Rift map image. */
export function riftMapUrl(version: string): string {
  return `${cdnBaseUrl}/cdn/${seg(version)}/img/map/map11.png`;
}
