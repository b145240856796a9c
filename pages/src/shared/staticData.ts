// Item, champion, rune and summoner-spell data from the publisher's static-data CDN, loaded once
// per page, with the image addresses built from the same CDN.
import { cdnOrigin } from "./settings.generated";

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
