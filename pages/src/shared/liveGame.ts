// The live game snapshot as the pages read it, and the rules that identify players, teams,
// champions and dragon killers in it.

export interface AbilityState {
  abilityLevel?: number;
  [key: string]: unknown;
}

export interface ActivePlayer {
  riotId?: string;
  summonerName?: string;
  currentGold: number;
  level: number;
  abilities?: Partial<Record<"Q" | "W" | "E" | "R", AbilityState>> & Record<string, unknown>;
  [key: string]: unknown;
}

export interface LiveItem {
  itemID: number;
  slot?: number;
  consumable?: boolean;
  count?: number;
  [key: string]: unknown;
}

export interface LiveScores {
  kills: number;
  deaths: number;
  assists: number;
  creepScore: number;
  wardScore?: number;
  [key: string]: unknown;
}

/** "ORDER" is the blue side (team 100), "CHAOS" the red side (team 200). */
export type LiveTeam = "ORDER" | "CHAOS" | (string & {});

export interface LivePlayer {
  riotId?: string;
  summonerName?: string;
  championName: string;
  rawChampionName?: string;
  team: LiveTeam;
  position?: string;
  level: number;
  items: LiveItem[];
  scores: LiveScores;
  [key: string]: unknown;
}

export interface LiveEvent {
  EventName: string;
  EventTime: number;
  DragonType?: string;
  KillerName?: string;
  InhibKilled?: string;
  InhibRespawned?: string;
  [key: string]: unknown;
}

export interface LiveGameInfo {
  gameTime: number;
  mapNumber: number;
  [key: string]: unknown;
}

export interface LiveGameData {
  activePlayer: ActivePlayer;
  allPlayers: LivePlayer[];
  events?: { Events?: LiveEvent[] } | null;
  gameData: LiveGameInfo;
  [key: string]: unknown;
}
