// Every League client request the pages send, held against the description of the client's own
// types (tools/fake_league/client_types.json): its path and method are the client's, its query
// names the described fields and its body holds only described fields of the described types.
// The simulated client's replies are held against the same description by its own test.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { description, endpointFor, problems } from "../../support/clientTypes";
import { type SentRequest, Reject, lcuRoutes } from "../../support/lcuRoutes";
import type { ChampSelectState } from "../../../src/shared/client/clientChampSelect";
import { readGameMode } from "../../../src/shared/game/gameMode";
import type { RuneOption } from "../../../src/shared/client/clientRunes";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

type History = typeof import("../../../src/shared/stats/matchHistory");
type ItemSets = typeof import("../../../src/main/itemSet");

const summoner = {
  summonerId: 40001,
  accountId: 40001,
  puuid: "fake-puuid-0001",
  gameName: "Fake Player",
  tagLine: "EUW",
  profileIconId: 29,
  summonerLevel: 187,
};
const page = (id: number, name: string, current = false) => ({
  id,
  name,
  primaryStyleId: 8000,
  subStyleId: 8100,
  selectedPerkIds: [8010, 9111, 9104, 8299, 8139, 8135, 5005, 5008, 5002],
  current,
  isActive: current,
  isEditable: true,
  isDeletable: true,
  isTemporary: false,
  isValid: true,
  order: id,
});
const slot = (championId: number, positionPreference: string) => ({
  championId,
  perks: '{"perkIds":[],"perkStyle":0,"perkSubStyle":0}',
  positionPreference,
  skinId: championId * 1000,
  spell1: 4,
  spell2: 14,
});
const games = { platformId: "EUW1", games: { games: [] } };
const member = {
  cellId: 0,
  championId: 103,
  championPickIntent: 0,
  assignedPosition: "middle",
  spell1Id: 14,
  spell2Id: 4,
};
const state: ChampSelectState = {
  championId: 103,
  locked: true,
  position: "middle",
  mapId: 11,
  mode: readGameMode({ queueId: 420, gameMode: "CLASSIC", mapId: 11 }),
  spell1Id: 14,
  spell2Id: 4,
  enemies: [],
  unavailable: [],
  bench: [],
};
const option: RuneOption = {
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  spellIds: [4, 14],
  position: "MIDDLE",
};
const sets = "/lol-item-sets/v1/item-sets/40001/sets";

/** Answers as the League client would, enough for every operation to go through to its end. */
const routes = {
  "GET /lol-gameflow/v1/gameflow-phase": "Lobby",
  "GET /lol-gameflow/v1/session": {
    phase: "Lobby",
    map: { id: 11 },
    gameData: { queue: { id: 480 } },
  },
  "POST /lol-matchmaking/v1/ready-check/accept": null,
  "GET /lol-game-settings/v1/game-settings": { General: { WindowMode: 0 } },
  "PATCH /lol-game-settings/v1/game-settings": null,
  "POST /lol-game-settings/v1/save": null,
  "GET /lol-summoner/v1/current-summoner": summoner,
  "GET /lol-champ-select/v1/session": {
    localPlayerCellId: 0,
    myTeam: [member],
    theirTeam: [],
    actions: [],
    bans: { myTeamBans: [], theirTeamBans: [], numBans: 0 },
    benchEnabled: false,
    benchChampions: [],
  },
  "PATCH /lol-champ-select/v1/session/my-selection": null,
  "GET /lol-perks/v1/pages": [page(101, "Mine", true), page(102, "Brindleway: Zed")],
  "GET /lol-perks/v1/inventory": { ownedPageCount: 2, customPageCount: 2, canAddCustomPage: false },
  "POST /lol-perks/v1/pages": page(103, "Brindleway: Ahri", true),
  "DELETE /lol-perks/v1/pages/102": null,
  "GET /lol-perks/v1/recommended-pages/champion/103/position/MIDDLE/map/11": [],
  "GET /lol-perks/v1/recommended-pages/champion/103/position/NONE/map/11": [],
  [`GET ${sets}`]: { accountId: 40001, itemSets: [], timestamp: 0 },
  [`PUT ${sets}`]: null,
  "GET /lol-lobby/v2/lobby": {
    gameConfig: { queueId: 480 },
    localMember: { puuid: "fake-puuid-0001", playerSlots: [slot(103, "MIDDLE"), slot(86, "TOP")] },
  },
  "PUT /lol-lobby/v1/lobby/members/localMember/player-slots": null,
  "GET /lol-ranked/v1/current-ranked-stats": { queues: [] },
  "GET /lol-ranked/v1/ranked-stats/fake-puuid-0003": { queues: [] },
  "GET /player-account/aliases/v1/lookup?gameName=Lee%20Sin&tagLine=EUW": new Reject(
    '404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND","httpStatus":404}',
  ),
  "GET /lol-summoner/v1/alias/lookup?gameName=Lee%20Sin&tagLine=EUW": new Reject(
    '404 Not Found: {"errorCode":"RPC_ERROR","httpStatus":404}',
  ),
  "GET /lol-summoner/v1/summoners?name=Lee%20Sin%23EUW": { ...summoner, puuid: "fake-puuid-0003" },
  "GET /lol-summoner/v2/summoners/puuid/fake-puuid-0003": { ...summoner, puuid: "fake-puuid-0003" },
  "GET /lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20": games,
  "GET /lol-match-history/v1/products/lol/fake-puuid-0003/matches?begIndex=0&endIndex=20": games,
  "GET /lol-match-history/v1/products/lol/fake-puuid-0003/matches?begIndex=20&endIndex=30": games,
};

let sent: SentRequest[] = [];

beforeEach(async () => {
  vi.resetModules();
  const lcu = lcuRoutes(routes);
  sent = lcu.sent;
  vi.mocked((await import("../../../src/shared/host/host")).invoke).mockImplementation(lcu.invoke);
});

afterEach(() => vi.restoreAllMocks());

/** Runs every League client operation of the pages once. */
async function runEveryOperation() {
  const gameflow = await import("../../../src/shared/client/clientGameflow");
  const gameSettings = await import("../../../src/shared/client/clientGameSettings");
  const champSelect = await import("../../../src/shared/client/clientChampSelect");
  const runes = await import("../../../src/shared/client/clientRunes");
  const lobby = await import("../../../src/shared/client/clientLobby");
  const history: History = await import("../../../src/shared/stats/matchHistory");
  const itemSets: ItemSets = await import("../../../src/main/itemSet");
  await gameflow.getGameflowPhase();
  await gameflow.acceptReadyCheck();
  await gameSettings.getWindowMode();
  await gameSettings.setBorderless();
  await gameflow.getCurrentQueueId();
  await champSelect.getChampSelectState();
  await runes.getRecommendedPages(state);
  await runes.importRunePage(option, "Ahri");
  await runes.setSummonerSpells(option.spellIds, state);
  const blocks = itemSets.buildItemSetBlocks([], { items: {} } as never, 11);
  await itemSets.writeItemSet(103, "Ahri", 11, blocks);
  await lobby.setLobbyPick(0, option, 103);
  await history.getCurrentSummoner();
  await history.getCurrentRanks();
  await history.getMyHistory("fake-puuid-0001");
  const puuid = await history.lookupPuuid("Lee Sin", "EUW");
  await history.getSummonerByPuuid(puuid);
  await history.getRanksByPuuid(puuid);
  await history.getHistoryByPuuid(puuid);
}

describe("the pages' League client requests", () => {
  it("go only to the client's paths, with its query fields and bodies of its types", async () => {
    await runEveryOperation();
    const found = sent.flatMap(({ method, path, body }) => {
      const line = `${method} ${path}`;
      const endpoint = endpointFor(method, path);
      if (!endpoint) return [`${line}: not a path of the League client's`];
      const query = [...new URLSearchParams(path.split("?")[1] ?? "").keys()];
      const fields = endpoint.query ?? [];
      const wrongQuery =
        query.length !== fields.length || query.some((name) => !fields.includes(name))
          ? [`${line}: query ${query.join(",")} is not ${fields.join(",")}`]
          : [];
      if (endpoint.request === undefined) {
        return body === null
          ? wrongQuery
          : [...wrongQuery, `${line}: a body the client takes none of`];
      }
      return [...wrongQuery, ...problems(endpoint.request, body, true, line)];
    });
    expect(found).toEqual([]);
  });

  it("reach every path described that the program uses", async () => {
    await runEveryOperation();
    const reached = new Set(sent.map(({ method, path }) => endpointFor(method, path)));
    const missed = description.endpoints
      .filter((e) => !reached.has(e) && !e.absent)
      .map((e) => `${e.method} ${e.path}`);
    // Only the simulated client's test sends a single set: the program writes the document.
    expect(missed).toEqual(["POST /lol-item-sets/v1/item-sets/{summonerId}/sets"]);
  });

  it.each([
    ["a field the client lacks", { ...option, name: "x", isTemporary: false }, "not a field"],
    ["an id of text", { name: "x", primaryStyleId: "8100" }, "expected integer"],
  ])("would fail on %s", (_name, body, problem) => {
    const endpoint = endpointFor("POST", "/lol-perks/v1/pages")!;
    expect(problems(endpoint.request!, body, true).join("\n")).toContain(problem);
  });
});
