// A Riot ID as the player types it or the game gives it: "Name#TAG".
import type { PlayerRef } from "../profile/playerProfile";

/** Splits "Name#TAG" into a player; null when the name or the tag is missing. */
export function parseRiotId(text: string): PlayerRef | null {
  const [name = "", tag = ""] = text.split("#").map((piece) => piece.trim());
  return name !== "" && tag !== "" ? { name, tag } : null;
}
