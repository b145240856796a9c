// A Riot ID, "Name#TAG": as the player types it, as the League client and the statistics
// service give its two parts, and as the pages show and compare it.

/** A Riot ID in its two parts. */
export interface RiotId {
  name: string;
  /** The tag line, without "#". */
  tag: string;
}

const someText = (value: unknown): value is string => typeof value === "string" && value !== "";

/** "Name#TAG" from its two parts; null unless both are text that is not empty. */
export function joinRiotId(name: unknown, tag: unknown): string | null {
  return someText(name) && someText(tag) ? `${name}#${tag}` : null;
}

/** An account's "{gameName}#{tagLine}", or null when it lacks either: nothing is asked then. */
export function riotIdOf(account: { gameName?: unknown; tagLine?: unknown }): string | null {
  return joinRiotId(account.gameName, account.tagLine);
}

/** "Name#TAG" of a Riot ID in its two parts. */
export const formatRiotId = (id: RiotId): string => `${id.name}#${id.tag}`;

/** Splits "Name#TAG" into its parts; null when the name or the tag is missing. */
export function parseRiotId(text: string): RiotId | null {
  const [name = "", tag = ""] = text.split("#").map((piece) => piece.trim());
  return name !== "" && tag !== "" ? { name, tag } : null;
}

/** Whether two Riot IDs name the same player: letter case does not count. */
export const sameRiotId = (a: string, b: string): boolean => a.toLowerCase() === b.toLowerCase();
