// The rules of the scoreboards: what a board holds, how a player ranks among everyone in the
// game and the team's objectives as a line of text.
import { figureOrZero, formatCountOf } from "../shared/ui/numberFormats";
import { joinRiotId, sameRiotId } from "../shared/ui/riotId";
import type { BoardPlayer, BoardTeam, MatchBoard } from "../shared/stats/matchTypes";

/** A board holds at most this many teams (Arena's eight) and players a team, and draws no
 * more of a longer list. */
export const maxBoardTeams = 8;
export const maxTeamPlayers = 10;
export const maxBans = 10;
export const maxItems = 7;

export const scoreboardRoles: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jgl",
  MIDDLE: "Mid",
  BOTTOM: "Bot",
  UTILITY: "Sup",
};

/** 1 plus the number of values strictly greater: equal values share the better rank. */
export function rankAmong(value: number, values: readonly number[]): number {
  return 1 + values.filter((v) => v > value).length;
}

/** Whether the board's player is the one with the Riot ID `me`. */
export const isMe = (p: BoardPlayer, me: string) => {
  const id = joinRiotId(p.name, p.tag);
  return id !== null && sameRiotId(id, me);
};

const isObject = (value: unknown): boolean => typeof value === "object" && value !== null;

/** The board's teams and a team's players: the records among the first of each list. */
export const boardTeams = (board: MatchBoard): BoardTeam[] =>
  Array.isArray(board.teams) ? board.teams.slice(0, maxBoardTeams).filter(isObject) : [];
export const teamPlayers = (team: BoardTeam): BoardPlayer[] =>
  Array.isArray(team.players) ? team.players.slice(0, maxTeamPlayers).filter(isObject) : [];

/** The largest of the figures, and at least 1. */
export const largest = (values: readonly number[]): number =>
  values.reduce((most, v) => Math.max(most, v), 1);

/** The game's minutes: at least 1. */
export const boardMinutes = (board: MatchBoard): number =>
  Math.max(1, figureOrZero(board.durationMin));

/** The team's objectives, each count with its noun; inhibitors only when there are some. */
export function objectivesText(o: Partial<BoardTeam["objectives"]>): string {
  const inhibs = figureOrZero(o.inhibitors);
  return (
    `${formatCountOf(figureOrZero(o.towers), "tower")} · ${formatCountOf(figureOrZero(o.dragons), "dragon")} · ` +
    `${formatCountOf(figureOrZero(o.barons), "Baron")} · ${formatCountOf(figureOrZero(o.grubs), "grub")}` +
    (inhibs !== 0 ? ` · ${formatCountOf(inhibs, "inhib")}` : "")
  );
}
