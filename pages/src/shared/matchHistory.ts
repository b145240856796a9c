// Match-history, summoner and ranked reads from the League client, turned into GameRecords.

/** One game of a player's history. */
export interface GameRecord {
  gameId: number;
  /** "{PLATFORM}_{gameId}", the form the statistics service takes; null without a platform. */
  matchId: string | null;
  queueId: number;
  createdAt: number;
  durationMin: number;
  championId: number;
  position: string;
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  cs: number;
  visionScore: number;
  gold: number;
  damage: number;
  items: number[];
  remake: boolean;
  counted: boolean;
}

export interface CurrentSummoner {
  gameName: string;
  tagLine: string;
  puuid: string;
  summonerLevel: number;
  profileIconId: number;
  summonerId?: number;
  [key: string]: unknown;
}

export interface RankedQueue {
  queueType: string;
  tier: string;
  division: string;
  leaguePoints: number;
  wins: number;
  losses: number;
  highestTier: string;
  highestDivision: string;
  previousSeasonHighestTier: string;
  previousSeasonHighestDivision: string;
  previousSeasonEndTier: string;
  previousSeasonEndDivision: string;
  [key: string]: unknown;
}
