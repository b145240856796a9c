// The League client's answers about players, scripted on the page's fake host: the signed-in
// player that Home reads, a player the search looks up for the profile sheet, and a ranked game
// in progress for the overlay windows.
import type { Page } from "playwright-core";
import type { LiveGameData } from "../src/shared/game/liveGame";

/** Scripts a ranked game (the client's session and the game's snapshot), then shows the window:
 * the polls run at once. */
export function playRankedGame(page: Page, live: LiveGameData): Promise<void> {
  return page.evaluate((snapshot) => {
    const fake = window.__bwFake!;
    fake.route("GET", "/lol-gameflow/v1/session", { gameData: { queue: { id: 420 } } });
    fake.scriptLive({ value: snapshot });
    fake.emit("overlay-shown");
  }, live);
}

/** What the client answers for the signed-in player. */
export interface SignedInAnswers {
  summoner: object;
  ranks: object;
  /** The first page of their match history. */
  history: object;
}

/** Routes the signed-in player's summoner, ranks and history, then the phase "None": its first
 * answer changes Home's refresh key, so Home reads the client again. */
export function routeSignedIn(page: Page, answers: SignedInAnswers): Promise<void> {
  return page.evaluate(({ summoner, ranks, history }) => {
    const fake = window.__bwFake!;
    fake.route("GET", "/lol-summoner/v1/current-summoner", summoner);
    fake.route("GET", "/lol-ranked/v1/current-ranked-stats", ranks);
    fake.route(
      "GET",
      "/lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20",
      history,
    );
    fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "None");
  }, answers);
}

/** A Gold II solo-queue rank as the client's ranked stats list it. */
export const goldSoloRank = {
  queueType: "RANKED_SOLO_5x5",
  tier: "GOLD",
  division: "II",
  leaguePoints: 45,
  wins: 31,
  losses: 27,
};

/** What the client answers for a player looked up by Riot ID. */
export interface LookedUpAnswers {
  gameName: string;
  tagLine: string;
  puuid: string;
  summoner: object;
  ranks: object;
  /** The first page of their match history; the next page is empty. */
  history: object;
}

/** Routes the phase "None" and the looked-up player's alias, summoner, ranks and history. */
export function routeLookedUp(page: Page, answers: LookedUpAnswers): Promise<void> {
  return page.evaluate(({ gameName, tagLine, puuid, summoner, ranks, history }) => {
    const fake = window.__bwFake!;
    fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "None");
    const name = `gameName=${encodeURIComponent(gameName)}&tagLine=${encodeURIComponent(tagLine)}`;
    fake.route("GET", `/player-account/aliases/v1/lookup?${name}`, [{ puuid }]);
    fake.route("GET", `/lol-summoner/v2/summoners/puuid/${puuid}`, summoner);
    fake.route("GET", `/lol-ranked/v1/ranked-stats/${puuid}`, ranks);
    const path = `/lol-match-history/v1/products/lol/${puuid}/matches`;
    fake.route("GET", `${path}?begIndex=0&endIndex=20`, history);
    fake.route("GET", `${path}?begIndex=20&endIndex=30`, { games: { games: [] } });
  }, answers);
}
