// The lane positions: the one reader of a position the game, the client or a record gives.

/** The five lanes of Summoner's Rift, in the order the pages list them. */
export const lanePositions = ["TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"] as const;

export type LanePosition = (typeof lanePositions)[number];

/**
 * A position as one of the five lanes, without regard to letter case (the client writes them in
 * lower case, the game in upper case); anything else ("", "NONE" of the Practice Tool and of
 * spectated games, no text at all) is no position, "".
 */
export function lanePosition(value: unknown): LanePosition | "" {
  if (typeof value !== "string") return "";
  const upper = value.toUpperCase();
  return lanePositions.find((lane) => lane === upper) ?? "";
}

/** The word for each lane, as every screen names it. */
export const roleWords: Readonly<Record<string, string>> = {
  TOP: "top",
  JUNGLE: "jungle",
  MIDDLE: "mid",
  BOTTOM: "bot",
  UTILITY: "support",
};

/** The word for a lane position as the game or a record writes it; `otherwise` for any other. */
export function roleWord(position: string, otherwise: string): string {
  return Object.hasOwn(roleWords, position) ? roleWords[position] : otherwise;
}

/** A player's lane position, "" for none. */
export function positionOf(player: { position?: unknown } | null | undefined): LanePosition | "" {
  return lanePosition(player?.position);
}
