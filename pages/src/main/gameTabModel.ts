// The Game tab's texts and rules: the lanes' row labels, the tone of a difference, what the tab
// says while no game is on, and the profile a lane side opens.
import type { LanePlayer } from "../advisor/laneBoard";
import { unknownChampionText } from "../shared/game/champions";
import type { GameflowPhase } from "../shared/client/clientGameflow";
import { surfacesOf, type GameMode } from "../shared/game/gameMode";
import { formatSignedNumber } from "../shared/ui/numberFormats";
import { parseRiotId } from "../shared/ui/riotId";
import type { StaticData } from "../shared/staticData/staticData";
import type { PlayerRef } from "../profile/playerProfile";

const roleShort: Readonly<Record<string, string>> = {
  TOP: "TOP",
  JUNGLE: "JGL",
  MIDDLE: "MID",
  BOTTOM: "BOT",
  UTILITY: "SUP",
};

/** The row label of a lane position. */
export function laneRoleShort(position: string): string {
  return Object.hasOwn(roleShort, position) ? roleShort[position] : position;
}

export type DiffTone = "ahead" | "behind" | "even";

export function diffTone(value: number): DiffTone {
  if (value > 0) return "ahead";
  return value < 0 ? "behind" : "even";
}

/** A difference between arrows that point to the side ahead: the allies left, the enemies right. */
export function arrowed(value: number, unit = ""): string {
  const left = value > 0 ? "◀ " : "";
  const right = value < 0 ? " ▶" : "";
  return `${left}${formatSignedNumber(value)}${unit}${right}`;
}

const queueUp =
  "Champion select and live games open here on their own. Queue up and Brindleway takes it " +
  "from there.";

/** What the Game tab says while no champion select, game or pick editor is open, by phase. */
export function gameTabWaiting(phase: GameflowPhase | null): { title: string; text: string } {
  switch (phase) {
    case null:
      return {
        title: "No game right now",
        text: "Open the League client and Brindleway will connect automatically.",
      };
    case "Matchmaking":
      return {
        title: "In queue",
        text: "Looking for a match. Champion select opens here as soon as one is found.",
      };
    case "ReadyCheck":
      return {
        title: "Match found",
        text: "Accept the match in the League client; champion select opens here next.",
      };
    case "GameStart":
      return {
        title: "Loading into the game",
        text: "The live game, with its build and lanes, opens here once the game has loaded.",
      };
    case "WaitingForStats":
    case "PreEndOfGame":
    case "EndOfGame":
      return {
        title: "Game over",
        text:
          "The match shows on Home once Riot publishes it, with its review unless it was a " +
          "remake. " +
          queueUp,
      };
    default:
      return { title: "No game right now", text: queueUp };
  }
}

/**
 * What the Game tab says in a game whose mode Brindleway offers nothing for (neither advice nor
 * overlays): Teamfight Tactics, Swarm, a mode it does not know; null where it offers something
 * or the mode cannot be read.
 */
export function modeOffer(
  mode: GameMode | null | undefined,
): { title: string; text: string } | null {
  if (!mode) return null;
  const surfaces = surfacesOf(mode);
  if (!surfaces.league) {
    return {
      title: "Advice and overlays are for League games",
      text:
        `${mode.name} is a game of its own, so Brindleway's build advice and overlays stay ` +
        "off. They come back in your next League of Legends game.",
    };
  }
  if (surfaces.overlays || surfaces.buildAdvice) return null;
  if (mode.kind === "unknown") {
    return {
      title: "No advice for this mode",
      text:
        "Brindleway doesn't know this game mode yet, so it offers no build advice or overlays " +
        "in it rather than figures from another mode.",
    };
  }
  return {
    title: `No advice in ${mode.name}`,
    text:
      `${mode.name} has no shop or rune pages of League's usual kind, so Brindleway offers no ` +
      "build advice or overlays in it.",
  };
}

/** What champion select says while Riot's game data is missing; the notice above it says why
 * and offers to try again. */
export const champSelectWithoutData = {
  title: "No advice until Riot's game data loads",
  text:
    "Your champion's runes, spells and build, and the picks and bans for your role, need it. " +
    "Nothing is imported meanwhile; they show as soon as it loads.",
};

/** What the Game tab says while the player spectates a game. */
export const spectatingText = {
  title: "You're spectating",
  text: "Build advice and the overlays are for games you play, so they stay off while you watch.",
};

/** What the Game tab says while the player's champion is one the game data does not know. */
export function unknownChampionMessage(champion: string): { title: string; text: string } {
  const who = champion === unknownChampionText ? "this champion" : champion;
  return {
    title: "No build advice for this champion",
    text:
      `Brindleway doesn't know ${who} yet, so it has no build advice for them. ` +
      "It will once Riot's game data includes them.",
  };
}

/** The player behind a lane side, with the numeric key of the champion they play; null when
 * the side has no usable Riot ID (a bot). */
export function lanePlayerRef(side: LanePlayer, data: StaticData): PlayerRef | null {
  const player = parseRiotId(side.riotId ?? "");
  if (!player) return null;
  const champion = Object.hasOwn(data.champions, side.championId)
    ? data.champions[side.championId]
    : undefined;
  return champion ? { ...player, championId: Number(champion.key) } : player;
}
