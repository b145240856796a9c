import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../../src/shared/host/host";
import {
  getCurrentRanks,
  getHistoryByPuuid,
  getMyHistory,
  getSummonerByPuuid,
  lookupPuuid,
  normalizePosition,
  queueNames,
  toGameRecord,
  toGameRecords,
  type MatchHistoryGame,
} from "../../../src/shared/stats/matchHistory";
import { summarizeGames } from "../../../src/profile/historyStats";
import { lcuRoutes, Reject, type RouteAnswer } from "../../support/lcuRoutes";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

function route(routes: Record<string, RouteAnswer>) {
  const fake = lcuRoutes(routes);
  vi.mocked(invoke).mockImplementation(fake.invoke as typeof invoke);
  return fake;
}

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

interface GameOptions {
  gameId?: number;
  queueId?: number;
  seconds?: number;
  createdAt?: number;
  lane?: string;
  role?: string;
  platformId?: string;
  items?: number[];
  surrender?: boolean;
  win?: boolean;
}

function game(o: GameOptions = {}): MatchHistoryGame {
  const items = o.items ?? [3031, 0, 3006, 0, 0, 1055];
  const participant = {
    championId: 222,
    timeline: { lane: o.lane ?? "BOTTOM", role: o.role ?? "CARRY" },
    stats: {
      win: o.win ?? true,
      kills: 7,
      deaths: 2,
      assists: 9,
      totalMinionsKilled: 200,
      neutralMinionsKilled: 12,
      visionScore: 21.5,
      goldEarned: 13000,
      totalDamageDealtToChampions: 25000,
      gameEndedInEarlySurrender: o.surrender ?? false,
      ...Object.fromEntries(items.map((item, slot) => [`item${slot}`, item])),
      item6: 3363,
    },
  };
  return {
    gameId: o.gameId ?? 1,
    ...(o.platformId ? { platformId: o.platformId } : {}),
    queueId: o.queueId ?? 420,
    gameCreation: o.createdAt ?? 1_700_000_000_000,
    gameDuration: o.seconds ?? 1800,
    participants: [participant, { ...participant, championId: 1 }],
  };
}

const reply = (games: MatchHistoryGame[], platformId?: string) => ({
  platformId,
  games: { games },
});

describe("toGameRecord", () => {
  it("fills every field from the player's own participant", () => {
    expect(toGameRecord(game({ gameId: 77, platformId: "euw1" }))).toEqual({
      gameId: 77,
      matchId: "EUW1_77",
      queueId: 420,
      createdAt: 1_700_000_000_000,
      durationMin: 30,
      championId: 222,
      position: "BOTTOM",
      win: true,
      kills: 7,
      deaths: 2,
      assists: 9,
      cs: 212,
      visionScore: 21.5,
      gold: 13000,
      damage: 25000,
      items: [3031, 3006, 1055],
      remake: false,
      counted: true,
    });
  });

  it.each([
    ["a 4:50 game is a remake", { seconds: 290 }, true, false],
    ["an early surrender is a remake", { surrender: true }, true, false],
    ["a queue without a name is not counted", { queueId: 2400 }, false, false],
    ["a normal game counts", { queueId: 1700, seconds: 300 }, false, true],
  ])("%s", (_name, options, remake, counted) => {
    expect(toGameRecord(game(options))).toMatchObject({ remake, counted });
  });

  it.each([
    ["0 seconds is a remake of no minutes", 0, 0, true, false],
    ["299 seconds is a remake", 299, 299 / 60, true, false],
    ["300 seconds counts", 300, 5, false, true],
    ["a negative length is no known length", -60, null, false, true],
    ["a length that is no number is no known length", "1800", null, false, true],
  ])("a game of %s", (_name, seconds, durationMin, remake, counted) => {
    const record = toGameRecord(game({ seconds: seconds as number }));
    expect(record).toMatchObject({ durationMin, remake, counted });
  });

  it("leaves a game of 0 seconds out of the games and the win rate", () => {
    const lost = game({ gameId: 3, seconds: 0, win: false });
    const games = toGameRecords(reply([game({ gameId: 1 }), game({ gameId: 2 }), lost]));
    const summary = summarizeGames(games);
    expect([summary.games, summary.winRate]).toEqual([2, 1]);
  });

  it("takes the reply's platform when the game has none, and null without either", () => {
    const [withReply] = toGameRecords(reply([game({ gameId: 5 })], "na1"));
    expect(withReply.matchId).toBe("NA1_5");
    expect(toGameRecord(game({ gameId: 5 }))?.matchId).toBeNull();
  });

  it("drops a game without participants, and reads a reply without lists as empty", () => {
    expect(toGameRecords(reply([{ ...game(), participants: [] }, game()]))).toHaveLength(1);
    expect(toGameRecords({})).toEqual([]);
    expect(queueNames[2400]).toBeUndefined();
  });
});

describe("normalizePosition", () => {
  it.each([
    ["BOTTOM", "DUO_SUPPORT", "UTILITY"],
    ["BOT", "SUPPORT", "UTILITY"],
    ["BOTTOM", "DUO_CARRY", "BOTTOM"],
    ["NONE", "SOLO", ""],
    ["NONE", "SUPPORT", "UTILITY"],
    ["MID", "SOLO", "MIDDLE"],
    ["MIDDLE", "", "MIDDLE"],
    ["TOP", "SUPPORT", "TOP"],
    ["JUNGLE", "NONE", "JUNGLE"],
    [undefined, undefined, ""],
  ])("%s / %s gives %j", (lane, role, position) => {
    expect(normalizePosition(lane, role)).toBe(position);
  });
});

describe("reads", () => {
  const own =
    "GET /lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20";
  const closed = new Reject("League client not running");
  const byPuuid = (puuid: string, from: number, to: number) =>
    `GET /lol-match-history/v1/products/lol/${puuid}/matches?begIndex=${from}&endIndex=${to}`;

  it("own history falls back to the puuid path and sorts newest first", async () => {
    const games = [game({ gameId: 1, createdAt: 10 }), game({ gameId: 2, createdAt: 30 })];
    const lcu = route({
      [own]: new Reject("404 Not Found"),
      [byPuuid("p%2F1", 0, 20)]: reply(games),
    });
    expect((await getMyHistory("p/1")).map((g) => g.gameId)).toEqual([2, 1]);
    expect(lcu.lines()).toEqual([own, byPuuid("p%2F1", 0, 20)]);
  });

  it("own history rejects when both paths fail", async () => {
    route({ [own]: new Reject("404 Not Found"), [byPuuid("p", 0, 20)]: closed });
    await expect(getMyHistory("p")).rejects.toBe("League client not running");
  });

  it("someone's history asks its pages together and tolerates a failed later page", async () => {
    const first = reply([game({ gameId: 1, createdAt: 1 }), game({ gameId: 2, createdAt: 2 })]);
    const lcu = route({ [byPuuid("p", 0, 20)]: first, [byPuuid("p", 20, 30)]: new Reject("500") });
    expect((await getHistoryByPuuid("p", 30)).map((g) => g.gameId)).toEqual([2, 1]);
    expect(lcu.lines()).toEqual([byPuuid("p", 0, 20), byPuuid("p", 20, 30)]);
  });

  it("someone's history drops repeated games and fails with its first page", async () => {
    const page = reply([game({ gameId: 1 }), game({ gameId: 2 })]);
    route({
      [byPuuid("p", 0, 20)]: page,
      [byPuuid("p", 20, 40)]: page,
      [byPuuid("p", 40, 45)]: page,
    });
    expect((await getHistoryByPuuid("p", 45)).map((g) => g.gameId).sort()).toEqual([1, 2]);
    route({ [byPuuid("p", 0, 20)]: closed, [byPuuid("p", 20, 30)]: page });
    await expect(getHistoryByPuuid("p")).rejects.toBe("League client not running");
  });

  it("lookupPuuid tries the three lookups in order and encodes the Riot ID", async () => {
    // As a League client answers: the Riot Client's path is not its own, its alias lookup finds
    // nobody, and the summoner by name is one record.
    const query = "gameName=A%20b%26c&tagLine=E%2FW";
    const lcu = route({
      [`GET /player-account/aliases/v1/lookup?${query}`]: new Reject(
        '404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND","httpStatus":404}',
      ),
      [`GET /lol-summoner/v1/alias/lookup?${query}`]: { puuid: "" },
      "GET /lol-summoner/v1/summoners?name=A%20b%26c%23E%2FW": { puuid: "found", gameName: "A" },
    });
    expect(await lookupPuuid("A b&c", "E/W")).toBe("found");
    expect(lcu.sent).toHaveLength(3);
  });

  it.each([
    ["the alias lookup's record", { puuid: "p" }, 2],
    ["a list, by its first element", [{ puuid: "p" }, { puuid: "x" }], 2],
    ["an empty list, as none", [], 3],
    ["a record without a puuid, as none", { gameName: "A" }, 3],
  ])("lookupPuuid takes %s", async (_name, answer, sent) => {
    const lcu = route({
      "GET /lol-summoner/v1/alias/lookup?gameName=A&tagLine=1": answer,
      "GET /lol-summoner/v1/summoners?name=A%231": { puuid: sent === 3 ? "p" : "late" },
    });
    expect(await lookupPuuid("A", "1")).toBe("p");
    expect(lcu.sent).toHaveLength(sent);
  });

  it("lookupPuuid stops at the first answer, and names the player without one", async () => {
    const first = "GET /player-account/aliases/v1/lookup?gameName=A&tagLine=1";
    const lcu = route({ [first]: { puuid: "p1" } });
    expect(await lookupPuuid("A", "1")).toBe("p1");
    expect(lcu.sent).toHaveLength(1);
    route({});
    await expect(lookupPuuid("Nobody", "EUW")).rejects.toThrow("Couldn't find Nobody#EUW");
  });

  it("ranks keep solo/duo and flex in order, and puuids are encoded into paths", async () => {
    const queues = [
      { queueType: "RANKED_FLEX_SR", tier: "GOLD" },
      { queueType: "RANKED_TFT", tier: "IRON" },
      { queueType: "RANKED_SOLO_5x5", tier: "SILVER" },
    ];
    route({ "GET /lol-ranked/v1/current-ranked-stats": { queues } });
    expect((await getCurrentRanks()).map((q) => q.tier)).toEqual(["GOLD", "SILVER"]);
    const lcu = route({ "GET /lol-summoner/v2/summoners/puuid/a%3Fb%2F..": { gameName: "A" } });
    expect(await getSummonerByPuuid("a?b/..")).toEqual({ gameName: "A" });
    expect(lcu.sent).toHaveLength(1);
  });
});
