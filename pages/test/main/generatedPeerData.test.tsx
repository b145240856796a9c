// Generated odd replies of the statistics service, the League client, the live game and storage,
// through the models and the tabs of the main window beside Home: nothing throws, no card falls
// back to its error text, and nothing on screen reads "NaN", "undefined", "Infinity",
// "[object Object]" or a number in exponent form.
import fc from "fast-check";
import type { ComponentChild } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { laneBoard } from "../../src/advisor/laneBoard";
import { buildAdvice } from "../../src/advisor/buildAdvice";
import { ChampSelectHelper } from "../../src/main/champSelect";
import { GameTab, LaneTable } from "../../src/main/gameTab";
import { LobbyPickEditor } from "../../src/main/lobbyPicks";
import { PatchNotesTab } from "../../src/main/patchNotes";
import { SettingsTab } from "../../src/main/settings";
import { TierListTab } from "../../src/main/tierList";
import { assignTiers, availableTierQueues } from "../../src/main/tierListModel";
import { getChampSelectState } from "../../src/shared/client/clientChampSelect";
import { getLobbyPicks } from "../../src/shared/client/clientLobby";
import { readLiveGame } from "../../src/shared/game/liveGame";
import { fetchChampionsWithPatches } from "../../src/shared/stats/statsApi";
import { isUnreachable, statsCacheMs } from "../../src/shared/stats/statsRequest";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import type { HealthReport } from "../../src/shared/stats/statsTypes";
import { HeldSettings, HeldSettingsContext } from "../../src/shared/settings/storedSettings";
import { fake } from "../fakeHost";
import { fixtureData, midGame } from "../fixtures/advisorFixtures";
import detailFixture from "../fixtures/stats-ahri-detail.json";
import { type FetchAnswer, fetchRoutes } from "../support/fetchRoutes";
import { garbageIn, generatedRuns, hostile, hostileSnapshot } from "../support/hostile";
import { advance, mountPage, unmountPage } from "../support/overlayPage";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/host/deployment", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/host/deployment")>()),
  platform: "linux",
}));

// ----- The real shapes of the replies ------------------------------------------------------------

const championRow = {
  championId: 103,
  position: "MIDDLE",
  games: 5000,
  wins: 2650,
  winRate: 0.53,
  pickRate: 0.1,
  banRate: 0.05,
};
const championsReply = {
  champions: [championRow, { ...championRow, championId: 238 }, { ...championRow, championId: 99 }],
  patches: ["15.22", "15.21"],
  patch: "15.22",
};
const health = { queues: [{ queue: 480, patch: "15.22", matches: 500 }] };

const patchReply = {
  patch: "15.22",
  champions: [
    {
      name: "Ahri",
      championId: 103,
      verdict: "buff",
      summary: "More damage on her Q.",
      context: "She fell behind in mid.",
      details: [{ title: "Q", lines: ["Damage 40 → 45", "Cost 55 → 50"] }],
      winRate: { now: { games: 120, wins: 66 }, before: { games: 100, wins: 48 } },
    },
    { name: "Zed", championId: 238, verdict: "nerf", summary: "Less armor.", details: [] },
  ],
};

const member = {
  cellId: 0,
  championId: 103,
  championPickIntent: 0,
  assignedPosition: "middle",
  spell1Id: 4,
  spell2Id: 14,
};
const session = {
  localPlayerCellId: 0,
  myTeam: [member, { ...member, cellId: 1, championId: 99, assignedPosition: "utility" }],
  theirTeam: [{ cellId: 5, championId: 238, assignedPosition: "" }],
  bans: { myTeamBans: [157], theirTeamBans: [16] },
  actions: [[{ championId: 157, completed: true }]],
  benchChampions: [{ championId: 99 }, 117],
};
const gameflow = { map: { id: 11 }, gameData: { queue: { id: 420 } } };
const summoner = { gameName: "Fox Fire", tagLine: "EUW", puuid: "me", summonerId: 42 };
const detail = {
  ...detailFixture,
  runes: [
    {
      primaryStyleId: 8100,
      subStyleId: 8300,
      perkIds: [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
      games: 600,
      winRate: 0.55,
    },
  ],
  setups: [{ keystone: 8112, subStyleId: 8300, items: [3089, 3020], winRate: 0.55, games: 40 }],
};
const insights = {
  matchups: [{ opponentId: 238, games: 6, wins: 3, earlyDeaths: 4, csDiff10: 0 }],
};
const combos = {
  combos: [{ name: "Charm burst", sequence: ["E", "Q", "R1"], when: "When she is close" }],
  tip: "Charm first.",
};
const lobby = {
  gameConfig: { queueId: 480 },
  localMember: {
    playerSlots: [
      { championId: 103, positionPreference: "MIDDLE", perks: "", spell1: 4, spell2: 14 },
      { championId: 238, positionPreference: "FILL" },
    ],
  },
};

const laneAlignment = { totalsTop: 21, rowsTop: 34, rowGap: 7.8, swap: false };
const overlayLayout = {
  mapSize: 24.5,
  mapSide: 0.3,
  mapBottom: 0.3,
  mapLeft: false,
  hudBottom: 15,
};

/** A session whose own member keeps its cell, so that most cases reach the player's pick; the
 * rest of it, the member's other fields included, is generated. */
const playerSession = fc.tuple(hostile(session), hostile(member)).map(([raw, own]) => ({
  ...(typeof raw === "object" && raw !== null ? raw : {}),
  localPlayerCellId: 0,
  myTeam: [{ ...(typeof own === "object" && own !== null ? own : {}), cellId: 0 }],
}));
const anySession = fc.oneof(hostile(session), playerSession);

/** A Swiftplay lobby whose slots are generated. */
const anyLobby = fc.oneof(
  hostile(lobby),
  hostile(lobby.localMember.playerSlots).map((playerSlots) => ({
    gameConfig: { queueId: 480 },
    localMember: { playerSlots },
  })),
);

/** Live games as the pages read them; most keep the player's own identity, so that the advice
 * and the lanes are drawn, and the rest of the snapshot is generated. */
const anyLiveGame = hostileSnapshot(midGame()).map((raw) => {
  try {
    return readLiveGame(raw);
  } catch {
    return null;
  }
});

// ----- Running the cases -----------------------------------------------------------------------

const data = fixtureData();

/** Runs an async property over generated values with the fixed seed and count. */
const checkAsync = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => Promise<void>) =>
  fc.assert(fc.asyncProperty(arbitrary, property), generatedRuns);
const check = <T,>(arbitrary: fc.Arbitrary<T>, property: (value: T) => void) =>
  fc.assert(fc.property(arbitrary, property), generatedRuns);

const clean = (text: string | null | undefined) => expect(garbageIn(text ?? "")).toBeNull();

/** Answers the client's GET of a path with a generated value, whatever its type. */
const client = (path: string, value: unknown) => fake.route("GET", path, () => value);

/** Serves statistics paths (below the service's base) for the next case, past every cache. */
function serve(routes: Record<string, unknown>): void {
  const base = statsBaseUrl();
  const table: Record<string, FetchAnswer> = {};
  for (const [path, body] of Object.entries(routes)) table[base + path] = { status: 200, body };
  vi.stubGlobal("fetch", vi.fn(fetchRoutes(table).fetch));
  // The answer cache lives five minutes and the queue's twenty seconds: each case asks afresh.
  vi.setSystemTime(Date.now() + statsCacheMs + 1);
}

/** Mounts a page, lets its polls and answers arrive, and fails on garbage or a card's error. */
async function renderClean(page: ComponentChild, afterMount?: (root: HTMLElement) => void) {
  const root = mountPage(page);
  try {
    for (let i = 0; i < 4; i++) await advance();
    // Past the first polls of the client, and the answers they bring.
    await advance(2_000);
    await advance();
    if (afterMount) {
      afterMount(root);
      await advance();
    }
    expect(garbageIn(root.innerHTML)).toBeNull();
    expect(root.querySelector(".boundary-error")).toBeNull();
  } finally {
    unmountPage();
  }
}

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 0, 1));
  localStorage.clear();
  // A card's throw would be logged by Preact; the property reads the page instead.
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  unmountPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

// A few hundred generated cases each take some seconds on a busy machine.
const generatedTimeout = { timeout: 180_000 };

// ----- Models ----------------------------------------------------------------------------------

describe("main window models over generated replies", generatedTimeout, () => {
  it("reads any champions answer into rows that sort into tiers with finite scores", async () => {
    await checkAsync(hostile(championsReply), async (reply) => {
      serve({ "/api/champions": reply });
      const answer = await fetchChampionsWithPatches();
      if (isUnreachable(answer)) return;
      const { champions, patches } = answer;
      for (const row of assignTiers(champions)) expect(Number.isFinite(row.score)).toBe(true);
      for (const patch of patches) expect(typeof patch).toBe("string");
    });
  });

  it("offers queues from any health report", () => {
    check(hostile(health), (report) => {
      const offered = availableTierQueues(report as HealthReport | null);
      expect(offered).toContain("420");
    });
  });

  it("reads any champion-select session into a state of ids and texts, or none", async () => {
    await checkAsync(fc.tuple(anySession, hostile(gameflow)), async ([raw, flow]) => {
      client("/lol-champ-select/v1/session", raw);
      client("/lol-gameflow/v1/session", flow);
      const state = await getChampSelectState().catch(() => null);
      if (state === null) return;
      for (const id of [state.championId, state.mapId, state.spell1Id, state.spell2Id]) {
        expect(Number.isSafeInteger(id)).toBe(true);
      }
      for (const id of [...state.enemies, ...state.unavailable, ...state.bench]) {
        expect(Number.isSafeInteger(id) && id > 0).toBe(true);
      }
      expect(typeof state.position).toBe("string");
      expect(typeof state.locked).toBe("boolean");
    });
  });

  it("reads any lobby into slots that are records", async () => {
    await checkAsync(anyLobby, async (raw) => {
      client("/lol-lobby/v2/lobby", raw);
      const picks = await getLobbyPicks();
      if (picks === null) return;
      for (const slot of picks.slots) expect(typeof slot === "object" && slot !== null).toBe(true);
    });
  });

  it("pairs the lanes of any live game into finite figures, and advises on it", () => {
    check(anyLiveGame, (live) => {
      if (live === null) return;
      const advice = buildAdvice(live, data, 4, null, null);
      if (advice) clean(`${advice.champion.name} · ${advice.role}`);
      const board = laneBoard(live, data, "ORDER");
      const { ally, enemy } = board.teamGold;
      for (const value of [ally, enemy]) expect(Number.isFinite(value)).toBe(true);
      for (const lane of board.lanes) {
        for (const value of [lane.goldDiff, lane.csDiff, lane.ally.cs, lane.enemy.cs]) {
          expect(Number.isFinite(value)).toBe(true);
        }
        clean(`${lane.ally.name} ${lane.enemy.name}`);
      }
    });
  });
});

// ----- Rendered tabs ---------------------------------------------------------------------------

describe("main window tabs over generated replies", generatedTimeout, () => {
  it("draws the Tier list of any champions and health answer", async () => {
    await checkAsync(fc.tuple(hostile(championsReply), hostile(health)), async ([list, report]) => {
      serve({ "/api/champions": list, "/api/health": report });
      await renderClean(<TierListTab data={data} />);
    });
  });

  it("draws the Patch notes of any answer, every change opened", async () => {
    await checkAsync(hostile(patchReply), async (report) => {
      serve({ "/api/patch": report });
      await renderClean(<PatchNotesTab data={data} />, (root) => {
        act(() => root.querySelectorAll<HTMLElement>(".pn-head").forEach((head) => head.click()));
      });
    });
  });

  it("draws the Settings of anything stored", async () => {
    const stored = (sample: unknown) =>
      fc.oneof(
        hostile(sample).map((value) => JSON.stringify(value) ?? "null"),
        fc.string({ maxLength: 6 }),
      );
    await checkAsync(
      fc.record({
        laneAlignment: stored(laneAlignment),
        overlayLayout: stored(overlayLayout),
        itemsMode: stored("tab"),
        lanes: fc.constantFrom("on", "off", "", "{}"),
        "overlay.liveStats": stored(true),
        overlayPreview: stored(false),
      }),
      async (settings) => {
        localStorage.clear();
        for (const [key, text] of Object.entries(settings)) localStorage.setItem(key, text);
        fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "None");
        await renderClean(
          <HeldSettingsContext.Provider value={new HeldSettings()}>
            <SettingsTab phase={null} />
          </HeldSettingsContext.Provider>,
        );
      },
    );
  });

  it("draws champion select for any session and any statistics", async () => {
    const replies = fc.record({
      session: anySession,
      gameflow: hostile(gameflow),
      summoner: hostile(summoner),
      detail: hostile(detail),
      champions: hostile(championsReply),
      insights: hostile(insights),
      combos: hostile(combos),
    });
    await checkAsync(replies, async (reply) => {
      fake.reset();
      client("/lol-champ-select/v1/session", reply.session);
      client("/lol-gameflow/v1/session", reply.gameflow);
      client("/lol-summoner/v1/current-summoner", reply.summoner);
      const stats: Record<string, unknown> = {
        "/api/insights?riotId=Fox%20Fire%23EUW": reply.insights,
        "/api/combos/103": reply.combos,
      };
      for (const vs of ["", "&vs=238"]) {
        stats[`/api/champions/103?position=MIDDLE${vs}`] = reply.detail;
        stats[`/api/champions/103?queue=450${vs}`] = reply.detail;
      }
      for (const position of ["", "?position=MIDDLE", "?position=UTILITY"]) {
        stats[`/api/champions${position}`] = reply.champions;
      }
      serve(stats);
      await renderClean(<ChampSelectHelper data={data} />);
    });
  });

  it("draws the lobby picks of any lobby and any statistics", async () => {
    await checkAsync(fc.tuple(anyLobby, hostile(detail)), async ([raw, answer]) => {
      fake.reset();
      client("/lol-lobby/v2/lobby", raw);
      const stats: Record<string, unknown> = {};
      for (const champion of [103, 238]) {
        for (const query of ["?queue=480", "?position=MIDDLE&queue=480", "", "?position=MIDDLE"]) {
          stats[`/api/champions/${champion}${query}`] = answer;
        }
      }
      serve(stats);
      await renderClean(<LobbyPickEditor data={data} fallback={<p>No lobby</p>} />);
    });
  });

  it("draws the live game of any snapshot", async () => {
    await checkAsync(anyLiveGame, async (live) => {
      if (live === null) return;
      const advice = buildAdvice(live, data, 4, null, null);
      const page = <GameTab phase="InProgress" data={data} advice={advice} lobbyPicks={false} />;
      await renderClean(page);
      const board = laneBoard(live, data, "ORDER");
      await renderClean(<LaneTable report={board} version={data.version} />);
    });
  });
});
