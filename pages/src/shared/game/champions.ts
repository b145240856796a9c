// The champion a player of the live game plays, as a record of the static data: the one rule
// every surface (build panel, HUD, Game tab, minimap, lanes, scouting, alerts) reads it with.
import { findActivePlayer, isSpectating, type LiveGameData, type LivePlayer } from "./liveGame";
import { writeLog } from "../host/pageLog";
import type { ChampionData, StaticData } from "../staticData/staticData";

type Named = Pick<LivePlayer, "championName" | "rawChampionName">;

/**
 * The forms the game names apart from their champion while transformed, by the form's name in
 * lower case: the champion's id name in lower case.
 */
const transformedForms: Readonly<Record<string, string>> = { gnarbig: "gnar" };

/**
 * The game's own name of a player's character: `rawChampionName` after its last "_"
 * ("game_character_displayname_FiddleSticks" gives "FiddleSticks"), else (no such name, or one
 * without "_") the letters of the champion name (an English client's "Lee Sin" gives "LeeSin").
 */
export function characterName(player: Named): string {
  const raw = typeof player.rawChampionName === "string" ? player.rawChampionName : "";
  const cut = raw.lastIndexOf("_");
  if (cut >= 0) return raw.slice(cut + 1);
  const name = typeof player.championName === "string" ? player.championName : "";
  return name.replace(/[^A-Za-z]/g, "");
}

const byLowerId = new WeakMap<StaticData, Map<string, ChampionData>>();

/** The data's champions by their id name in lower case, worked out once per data. */
function lowerIds(data: StaticData): Map<string, ChampionData> {
  let map = byLowerId.get(data);
  if (!map) {
    map = new Map();
    for (const champion of Object.values(data.champions)) {
      if (typeof champion?.id === "string") map.set(champion.id.toLowerCase(), champion);
    }
    byLowerId.set(data, map);
  }
  return map;
}

/** The champion record of a character name, without regard to letter case; a transformed form
 * gives its champion. */
export function championByCharacter(data: StaticData, name: string): ChampionData | undefined {
  const lower = name.toLowerCase();
  const ids = lowerIds(data);
  const form = Object.hasOwn(transformedForms, lower) ? transformedForms[lower] : undefined;
  return ids.get(lower) ?? (form !== undefined ? ids.get(form) : undefined);
}

/** The names this page has sent to the log as unknown; the host says each once for every page. */
const reported = new Set<string>();

/**
 * The champion record of a player's champion; undefined when the static data knows no champion
 * of that name (said once in the log for the whole program). A player without a champion (as in
 * Teamfight Tactics) names none, so no unknown one either.
 */
export function championOf(player: Named, data: StaticData): ChampionData | undefined {
  const name = characterName(player);
  if (name === "") return undefined;
  const champion = championByCharacter(data, name);
  if (!champion && !reported.has(name)) {
    reported.add(name);
    const raw = typeof player.rawChampionName === "string" ? player.rawChampionName : "";
    writeLog(
      "INFO",
      `The live game names a champion the game data does not know: "${raw || name}"`,
      true,
    );
  }
  return champion;
}

/**
 * The id name of a player's champion: the static data's id (the key of its champions and of the
 * champion image), else the game's own character name.
 */
export function championIdOf(player: Named, data: StaticData): string {
  return championOf(player, data)?.id ?? characterName(player);
}

/** The player's champion name as a player reads it: the static data's name, else the game's
 * (localised) champion name, else "Unknown champion". */
export function championNameOf(player: Named, data: StaticData): string {
  const known = championOf(player, data)?.name;
  if (known) return known;
  const given = typeof player.championName === "string" ? player.championName.trim() : "";
  return given !== "" ? given : unknownChampionText;
}

export const unknownChampionText = "Unknown champion";

/** The mark of a stand-in record: a champion the static data does not know yet. */
const unknownMark = "unknownChampion";

/**
 * The player's champion record, or for a champion the static data does not know (a new one on
 * patch day) a stand-in: the game's own character name as its id, its shown name as its name,
 * key 0, no tags and an even split of attack and magic. Every surface shows the stand-in as
 * unknown rather than leaving the player out.
 */
export function championOrUnknown(player: Named, data: StaticData): ChampionData {
  const known = championOf(player, data);
  if (known) return known;
  const id = characterName(player) || unknownChampionText;
  return {
    id,
    key: "0",
    name: championNameOf(player, data),
    tags: [],
    info: { attack: 5, magic: 5 },
    [unknownMark]: true,
  };
}

/** Whether a record is the stand-in for a champion the static data does not know. */
export const isUnknownChampion = (champion: ChampionData): boolean =>
  champion[unknownMark] === true;

/** A plain round placeholder with a question mark, for a champion without an image. */
export const unknownChampionIcon =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" ' +
      'fill="#3a3a3c"/><text x="12" y="17" font-size="14" font-family="sans-serif" ' +
      'text-anchor="middle" fill="#aeaeb2">?</text></svg>',
  );

/**
 * What the running game is to the pages: a spectated game, a game whose user plays a champion the
 * static data does not know (with the name to show), one they play, or none yet (no user found).
 */
export type LiveGameState =
  | { kind: "spectating" }
  | { kind: "unknownChampion"; champion: string }
  | { kind: "playing" }
  | { kind: "loading" };

const spectating: LiveGameState = { kind: "spectating" };
const playing: LiveGameState = { kind: "playing" };
const loading: LiveGameState = { kind: "loading" };
const unknownChampions = new Map<string, LiveGameState>();

/** The state of a snapshot; the same state is the same value, so that a page that holds it
 * renders again only when it changes. */
export function liveGameState(live: LiveGameData, data: StaticData): LiveGameState {
  if (isSpectating(live)) return spectating;
  const user = findActivePlayer(live);
  if (!user) return loading;
  if (championOf(user, data)) return playing;
  const champion = championNameOf(user, data);
  let state = unknownChampions.get(champion);
  if (!state) {
    state = { kind: "unknownChampion", champion };
    unknownChampions.set(champion, state);
  }
  return state;
}
