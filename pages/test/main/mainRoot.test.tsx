import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "../fakeHost";
import {
  advance,
  mountPage,
  provideStaticData,
  resetOverlayPage,
  storeSetting,
} from "../support/overlayPage";
import { fixtureData, midGame } from "../fixtures/advisorFixtures";
import { overlayConfigProblem } from "../support/overlayConfigReader";
import { tabData } from "../support/tabs";
import { useBuildAdvice } from "../../src/advisor/advisorHooks";
import { footTabs, mainTabs } from "../../src/main/frame";
import { App, closedClientGameEndMs } from "../../src/main/root";
import { buildOverlayConfig, phaseStatusText, type OverlayInputs } from "../../src/main/rootModel";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/staticData/staticData", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/staticData/staticData")>()),
  useStaticData: (await import("../support/overlayPage")).useStaticDataStub,
}));
vi.mock("../../src/advisor/advisorHooks", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/advisor/advisorHooks")>()),
  useBuildAdvice: vi.fn(() => null),
}));

const phasePath = "/lol-gameflow/v1/gameflow-phase";
const acceptPath = "/lol-matchmaking/v1/ready-check/accept";
const lobbyPath = "/lol-lobby/v2/lobby";

/** The client's phase as the next phase reads will see it; null: the client does not answer. */
let clientPhase: string | null = null;
let lobbyQueue: number | null = null;

beforeEach(() => {
  fake.reset();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("{}")),
  );
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2025, 0, 1));
  resetOverlayPage();
  clientPhase = null;
  lobbyQueue = null;
  fake.route("GET", phasePath, () => {
    if (clientPhase === null) throw "League client is not running";
    return clientPhase;
  });
  fake.route("GET", lobbyPath, () =>
    lobbyQueue === null ? null : { gameConfig: { queueId: lobbyQueue } },
  );
  fake.route("POST", acceptPath, null);
  // The client's session of a ranked game, which names the mode as the client does.
  fake.route("GET", "/lol-gameflow/v1/session", {
    gameData: { queue: { id: 420, gameMode: "CLASSIC", mapId: 11 }, isCustomGame: false },
    map: { id: 11, gameMode: "CLASSIC" },
  });
  fake.route("GET", "/lol-game-settings/v1/game-settings", { General: { WindowMode: 2 } });
  fake.scriptLive({ error: "No game running" });
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.clearAllMocks();
  vi.unstubAllGlobals();
});

const lcuLines = (path: string) => fake.calls("lcu_request").filter((args) => args.path === path);
const logLines = () => fake.calls("write_log").map((args) => `${args.level} ${args.message}`);
const pushes = () => fake.calls("set_overlay_state").map((args) => args.config);
const lastPush = () => pushes().at(-1) as Record<string, unknown>;

function start() {
  const root = mountPage(<App />);
  return {
    root,
    status: () => root.querySelector(".titlebar-status")!.textContent,
    selectedTab: () => root.querySelector(".side-item.active")!.getAttribute("title"),
    badge: () => root.querySelector(".side-live") !== null,
    click: (title: string) =>
      (root.querySelector(`.side-item[title="${title}"]`) as HTMLElement).click(),
  };
}

/** Runs the clock in small steps, so the page renders between timers as it does live. */
async function wait(ms: number) {
  for (let t = 0; t < ms; t += 100) await advance(Math.min(100, ms - t));
}

/** Lets the client be in `phase` and the page see it at the next phase read. */
async function enterPhase(phase: string | null) {
  clientPhase = phase;
  await wait(1500);
}

describe("phaseStatusText", () => {
  it.each([
    ["None", "Connected"],
    ["Lobby", "In lobby"],
    ["Matchmaking", "In queue"],
    ["ReadyCheck", "Match found"],
    ["ChampSelect", "Champion select"],
    ["GameStart", "Loading"],
    ["InProgress", "In game"],
    ["WaitingForStats", "Game over"],
    ["PreEndOfGame", "Game over"],
    ["EndOfGame", "Game over"],
    ["Reconnect", "Reconnect"],
    ["constructor", "constructor"],
    [null, "League client closed"],
  ])("%s reads %s", (phase, text) => {
    expect(phaseStatusText(phase)).toBe(text);
  });
});

describe("buildOverlayConfig", () => {
  const base: OverlayInputs = {
    inGame: false,
    early: false,
    itemsMode: "tab",
    lanes: "on",
    scout: "on",
    lanesPreview: false,
    minimap: false,
    mapLeft: false,
    hud: false,
    overlayPreview: false,
  };
  const baseConfig = buildOverlayConfig(base);

  it.each<[string, Partial<OverlayInputs>, Record<string, unknown>]>([
    ["in game", { inGame: true }, { inGame: true }],
    ["early", { early: true }, { early: true }],
    ["items mode as stored", { itemsMode: "always" }, { itemsMode: "always" }],
    ["an unknown items mode unchanged", { itemsMode: "sometimes" }, { itemsMode: "sometimes" }],
    ["lanes off", { lanes: "off" }, { lanes: false }],
    ["lanes other text is off", { lanes: "yes" }, { lanes: false }],
    ["scout off", { scout: "off" }, { scout: false }],
    ["lanes preview with lanes on", { lanesPreview: true }, { lanesPreview: true }],
    ["lanes preview gated by lanes", { lanesPreview: true, lanes: "off" }, { lanes: false }],
    ["minimap", { minimap: true }, { minimap: true }],
    ["minimap on the left", { mapLeft: true }, { minimapLeft: true }],
    ["hud", { hud: true }, { hud: true }],
    ["overlay preview", { overlayPreview: true }, { overlayPreview: true }],
  ])("%s", (_name, change, expected) => {
    expect(buildOverlayConfig({ ...base, ...change })).toEqual({ ...baseConfig, ...expected });
  });

  it("holds exactly the ten keys", () => {
    expect(Object.keys(baseConfig).sort()).toEqual([
      "early",
      "hud",
      "inGame",
      "itemsMode",
      "lanes",
      "lanesPreview",
      "minimap",
      "minimapLeft",
      "overlayPreview",
      "scout",
    ]);
  });
});

describe("App start-up", () => {
  it("pushes the shell preferences first, then the overlay settings with both previews off", async () => {
    localStorage.setItem("overlayPreview", "true");
    localStorage.setItem("lanesPreview", "on");
    localStorage.setItem("trayOnClose", "yes");
    localStorage.setItem("itemsMode", "always");
    localStorage.setItem("overlayLayout", JSON.stringify({ mapLeft: true }));
    for (const feature of [
      "jungleTimers",
      "junglePath",
      "inhibTimers",
      "liveStats",
      "skillPrompt",
    ]) {
      localStorage.setItem(`overlay.${feature}`, "false");
    }
    start();
    await advance();
    const commands = fake.invocations
      .map((c) => c.command)
      .filter((c) => c === "set_shell_prefs" || c === "set_overlay_state");
    expect(commands).toEqual(["set_shell_prefs", "set_overlay_state"]);
    expect(fake.calls("set_shell_prefs")[0].prefs).toEqual({
      trayOnClose: false,
      openOnLeague: true,
    });
    expect(localStorage.getItem("overlayPreview")).toBe("false");
    expect(localStorage.getItem("lanesPreview")).toBe("off");
    expect(pushes()).toEqual([
      {
        inGame: false,
        itemsMode: "always",
        lanes: true,
        scout: true,
        early: false,
        lanesPreview: false,
        minimap: false,
        minimapLeft: true,
        hud: false,
        overlayPreview: false,
      },
    ]);
    expect(localStorage.getItem("focusEnemy")).toBe("");
  });

  it("with no client: no pushes per poll, no logs, no lobby requests, the live data every 2 s", async () => {
    const page = start();
    await wait(10_000);
    expect(page.status()).toBe("League client closed");
    expect(page.root.querySelector(".titlebar-status.live")).toBeNull();
    expect(pushes()).toHaveLength(1);
    expect(fake.calls("set_shell_prefs")).toHaveLength(1);
    expect(logLines()).toEqual([]);
    expect(lcuLines(lobbyPath)).toEqual([]);
    // A game can run with the client closed: the live data alone tells.
    expect(fake.calls("live_game_data")).toHaveLength(6);
  });
});

describe("App phase tracking", () => {
  it("logs each change once and shows the status", async () => {
    const page = start();
    await advance();
    await enterPhase("None");
    await wait(3000);
    expect(page.status()).toBe("Connected");
    expect(page.root.querySelector(".titlebar-status.live")).not.toBeNull();
    await enterPhase(null);
    await enterPhase("Lobby");
    expect(logLines()).toEqual([
      "INFO Phase: no client -> None",
      "INFO Phase: None -> no client",
      "INFO Phase: no client -> Lobby",
    ]);
  });

  it("a game already running at start: tab game, in game and early until 90 s", async () => {
    clientPhase = "InProgress";
    fake.scriptLive({ value: { gameData: { gameTime: 30 } } });
    const page = start();
    await advance();
    expect(page.selectedTab()).toBe("Game");
    expect(page.badge()).toBe(true);
    expect(lastPush()).toMatchObject({ inGame: true, early: true });
    const count = pushes().length;
    fake.scriptLive({ value: { gameData: { gameTime: 60 } } });
    await wait(3000);
    expect(pushes()).toHaveLength(count);
    fake.scriptLive({ value: { gameData: { gameTime: 93 } } });
    await wait(3000);
    expect(lastPush()).toMatchObject({ inGame: true, early: false });
    expect(pushes()).toHaveLength(count + 1);
    fake.scriptLive({ error: "No game running" });
    await wait(3000);
    expect(lastPush()).toMatchObject({ early: true });
  });

  it("pushes no overlays while the player spectates, and the Game tab says so", async () => {
    clientPhase = "InProgress";
    const spectator = { error: "Spectator mode doesn't currently support this feature" };
    fake.scriptLive({ value: { ...midGame(), activePlayer: spectator } });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(page.selectedTab()).toBe("Game");
    expect(lastPush()).toMatchObject({ inGame: false });
    expect(page.root.querySelector(".large-title p")?.textContent).toBe("Spectating");
  });

  it("renders nothing for a game clock that moves on within a stretch", async () => {
    clientPhase = "InProgress";
    fake.scriptLive({ value: { gameData: { gameTime: 100 } } });
    start();
    await wait(3000);
    const renders = vi.mocked(useBuildAdvice).mock.calls.length;
    for (const gameTime of [103, 106, 109]) {
      fake.scriptLive({ value: { gameData: { gameTime } } });
      await wait(3000);
    }
    expect(fake.calls("live_game_data").length).toBeGreaterThanOrEqual(4);
    expect(vi.mocked(useBuildAdvice).mock.calls.length).toBe(renders);
    expect(vi.mocked(useBuildAdvice)).toHaveBeenLastCalledWith(null, true);
    const data = fixtureData();
    provideStaticData(data);
    expect(vi.mocked(useBuildAdvice)).toHaveBeenLastCalledWith(data, true);
  });
});

describe("App auto-accept", () => {
  it("accepts once after 1.2 s of ready check, and not for a shorter stay", async () => {
    localStorage.setItem("autoAccept", "on");
    // The read that sees the ready check answers late, so the next one comes 0.5 s after it.
    start();
    await advance();
    fake.route(
      "GET",
      phasePath,
      () => new Promise((resolve) => setTimeout(() => resolve("ReadyCheck"), 1000)),
    );
    await wait(2500);
    clientPhase = "ChampSelect";
    fake.route("GET", phasePath, () => clientPhase);
    await wait(500);
    expect(logLines()).toContain("INFO Phase: ReadyCheck -> ChampSelect");
    await wait(3000);
    expect(lcuLines(acceptPath)).toEqual([]);
    await enterPhase("ReadyCheck");
    await wait(5000);
    expect(lcuLines(acceptPath)).toHaveLength(1);
    expect(logLines()).toContain("INFO Auto-accepted the match");
  });

  it('counts a stored text other than "on" as off', async () => {
    localStorage.setItem("autoAccept", "yes");
    clientPhase = "ReadyCheck";
    start();
    await wait(5000);
    expect(lcuLines(acceptPath)).toEqual([]);
  });

  it("logs a failure once and does not retry in the same stay", async () => {
    localStorage.setItem("autoAccept", "on");
    fake.route("POST", acceptPath, () => {
      throw "No ready check";
    });
    clientPhase = "ReadyCheck";
    start();
    await wait(6000);
    expect(lcuLines(acceptPath)).toHaveLength(1);
    expect(logLines()).toContain("ERROR Auto-accept failed: No ready check");
  });
});

describe("App tab switching", () => {
  it("Swiftplay lobby lights the badge and opens Game; leaving to None returns Home", async () => {
    lobbyQueue = 480;
    const page = start();
    await advance();
    await enterPhase("Lobby");
    await advance();
    expect(page.badge()).toBe(true);
    expect(page.selectedTab()).toBe("Game");
    await enterPhase("None");
    expect(page.badge()).toBe(false);
    expect(page.selectedTab()).toBe("Home");
  });

  it("a normal lobby asks for the lobby but lights nothing; out of lobby phases nothing is asked", async () => {
    lobbyQueue = 420;
    const page = start();
    await enterPhase("Lobby");
    expect(lcuLines(lobbyPath).length).toBeGreaterThan(0);
    expect(page.badge()).toBe(false);
    const asked = lcuLines(lobbyPath).length;
    await enterPhase("ChampSelect");
    await wait(6000);
    expect(lcuLines(lobbyPath)).toHaveLength(asked);
  });

  it("a dodge back to Lobby keeps the Game tab; a chosen tab stays until the next rising edge", async () => {
    const page = start();
    await enterPhase("ChampSelect");
    expect(page.selectedTab()).toBe("Game");
    page.click("Settings");
    await advance();
    await enterPhase("Lobby");
    expect(page.selectedTab()).toBe("Settings");
    await enterPhase("ChampSelect");
    expect(page.selectedTab()).toBe("Game");
    page.click("Tier list");
    await enterPhase("GameStart");
    expect(page.selectedTab()).toBe("Tier list");
    await enterPhase("InProgress");
    expect(page.selectedTab()).toBe("Game");
    await enterPhase("WaitingForStats");
    await enterPhase("EndOfGame");
    expect(page.selectedTab()).toBe("Game");
  });

  it("a game that ends on EndOfGame returns Home; Reconnect is not active", async () => {
    const page = start();
    await enterPhase("InProgress");
    await enterPhase("EndOfGame");
    expect(page.selectedTab()).toBe("Home");
    await enterPhase("Reconnect");
    expect(page.status()).toBe("Reconnect");
    expect(page.badge()).toBe(false);
  });
});

describe("App in every game mode", () => {
  const sessionPath = "/lol-gameflow/v1/session";
  const session = (id: number, gameMode: string, map: number) => ({
    gameData: { queue: { id, gameMode, mapId: map }, isCustomGame: false },
    map: { id: map, gameMode },
  });
  const gameOf = (gameMode: string, mapNumber: number) => {
    const live = midGame();
    return { ...live, gameData: { ...live.gameData, gameMode, mapNumber } };
  };
  const gameTab = (root: HTMLElement) => ({
    subtitle: root.querySelector(".large-title p")?.textContent ?? null,
    title: root.querySelector(".empty-state h3")?.textContent ?? null,
  });

  // Each case an hour on, so no read of the client's session is taken from an earlier case.
  let hour = 0;
  beforeEach(() => vi.setSystemTime(Date.UTC(2025, 0, 1, ++hour)));

  it.each([
    ["with the live data answering", { value: { ...gameOf("TFT", 22), allPlayers: [] } }],
    ["with the live data port silent", { error: "No game running" }],
  ])("Teamfight Tactics %s: no overlay, and the Game tab says why", async (_what, live) => {
    clientPhase = "InProgress";
    fake.route("GET", sessionPath, session(1100, "TFT", 22));
    fake.scriptLive(live);
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(pushes().map((config) => (config as { inGame: boolean }).inGame)).not.toContain(true);
    expect(gameTab(page.root)).toEqual({
      subtitle: "Teamfight Tactics",
      title: "Advice and overlays are for League games",
    });
  });

  it.each([
    ["with the live data answering", { value: { ...gameOf("TFT", 22), allPlayers: [] } }],
    ["with the live data port silent", { error: "No game running" }],
  ])(
    "Teamfight Tactics %s soon after a ranked session was read: no overlay",
    async (_what, live) => {
      // The client still holds the last ranked game's session when the program starts.
      clientPhase = "None";
      fake.route("GET", sessionPath, session(420, "CLASSIC", 11));
      start();
      provideStaticData(fixtureData());
      await wait(1500);
      fake.route("GET", sessionPath, session(1100, "TFT", 22));
      for (const phase of ["Lobby", "Matchmaking", "ReadyCheck", "GameStart"]) {
        await enterPhase(phase);
      }
      fake.scriptLive(live);
      await enterPhase("InProgress");
      await wait(3000);
      expect(pushes().map((config) => (config as { inGame: boolean }).inGame)).not.toContain(true);
    },
  );

  it.each([
    ["Arena", 1700, "CHERRY", 30, { inGame: true, lanes: false, scout: false, minimap: false }],
    ["Swarm", 1820, "STRAWBERRY", 33, { inGame: false }],
    ["an unknown mode", 2300, "BRAWL", 35, { inGame: false }],
    ["URF", 1900, "URF", 11, { inGame: true, lanes: true, scout: true, minimap: true }],
    ["Nexus Blitz", 1300, "NEXUSBLITZ", 21, { inGame: true, lanes: false, minimap: false }],
  ])("%s: the overlays the mode has", async (_mode, queue, gameMode, map, config) => {
    clientPhase = "InProgress";
    storeSetting("scout", "on");
    fake.route("GET", sessionPath, session(queue, gameMode, map));
    fake.scriptLive({ value: gameOf(gameMode, map) });
    start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(lastPush()).toMatchObject(config);
  });

  it("stays in game while the client is closed and the live data answers, once", async () => {
    clientPhase = "InProgress";
    fake.route("GET", sessionPath, session(420, "CLASSIC", 11));
    fake.scriptLive({ value: midGame() });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(lastPush()).toMatchObject({ inGame: true });
    const inGame = pushes().length;
    // The client closes itself while the game goes on.
    await enterPhase(null);
    await wait(3000);
    expect(page.status()).toBe("In game · League client closed");
    expect(page.selectedTab()).toBe("Game");
    expect(
      pushes()
        .slice(inGame - 1)
        .map((c) => (c as { inGame: boolean }).inGame),
    ).not.toContain(false);
    // The game ends: as after any game the window goes Home, which has no client to read
    // the game from yet; the client comes back after it.
    fake.scriptLive({ error: "No game running" });
    await wait(3000);
    expect(lastPush()).toMatchObject({ inGame: false });
    expect(page.selectedTab()).toBe("Game");
    await wait(closedClientGameEndMs);
    expect(page.selectedTab()).toBe("Home");
    await enterPhase("EndOfGame");
    await wait(3000);
    expect(page.selectedTab()).toBe("Home");
    expect(pushes().filter((c) => (c as { inGame: boolean }).inGame).length).toBeGreaterThan(0);
    const risen = pushes().filter(
      (c, i, all) =>
        (c as { inGame: boolean }).inGame && !(all[i - 1] as { inGame: boolean })?.inGame,
    );
    expect(risen).toHaveLength(1);
  });

  it("keeps the Game tab through one failed live read while the client is closed", async () => {
    fake.scriptLive({ value: midGame() });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(page.selectedTab()).toBe("Game");
    fake.scriptLive({ error: "Live Client Data did not answer" });
    await wait(2000);
    expect(lastPush()).toMatchObject({ inGame: false });
    fake.scriptLive({ value: midGame() });
    await wait(closedClientGameEndMs);
    expect(lastPush()).toMatchObject({ inGame: true });
    expect(page.selectedTab()).toBe("Game");
  });

  it("goes Home at once when the client comes back on EndOfGame after a closed client's game", async () => {
    fake.scriptLive({ value: midGame() });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    fake.scriptLive({ error: "No game running" });
    await wait(2000);
    await enterPhase("EndOfGame");
    expect(page.selectedTab()).toBe("Home");
  });

  it("goes Home after a closed client's game though the client is back in a lobby", async () => {
    fake.scriptLive({ value: midGame() });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    fake.scriptLive({ error: "No game running" });
    await enterPhase("Lobby");
    await wait(closedClientGameEndMs);
    expect(page.selectedTab()).toBe("Home");
  });

  it("takes the client's word that the game is over while its live data still answers", async () => {
    clientPhase = "InProgress";
    fake.scriptLive({ value: midGame() });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(lastPush()).toMatchObject({ inGame: true });
    await enterPhase("WaitingForStats");
    await wait(3000);
    expect(lastPush()).toMatchObject({ inGame: false });
    expect([page.selectedTab(), gameTab(page.root).title]).toEqual(["Game", "Game over"]);
  });

  it("is in game with no client at all when the live data answers with the player's game", async () => {
    fake.scriptLive({ value: gameOf("CHERRY", 30) });
    const page = start();
    provideStaticData(fixtureData());
    await wait(3000);
    expect(page.status()).toBe("In game · League client closed");
    // The mode then comes from the live data alone: Arena's overlays, without lanes.
    expect(lastPush()).toMatchObject({ inGame: true, lanes: false, minimap: false });
  });
});

describe("App overlay pushes", () => {
  it("sends a push only when a pushed value changes", async () => {
    start();
    await advance();
    for (const feature of ["inhibTimers", "liveStats", "skillPrompt"])
      storeSetting(`overlay.${feature}`, false);
    await advance();
    const count = pushes().length;
    expect(lastPush()).toMatchObject({ minimap: true, hud: false });
    storeSetting("overlay.jungleTimers", false);
    await advance();
    expect(pushes()).toHaveLength(count);
    storeSetting("overlay.junglePath", false);
    await advance();
    expect(pushes()).toHaveLength(count + 1);
    expect(lastPush()).toMatchObject({ minimap: false });
    storeSetting("overlayPreview", true);
    await advance();
    expect(lastPush()).toMatchObject({ overlayPreview: true });
    storeSetting("overlayLayout", { mapLeft: true });
    await advance();
    expect(lastPush()).toMatchObject({ minimapLeft: true });
  });

  it("ignores failed pushes and sends the next change again", async () => {
    fake.handle("set_overlay_state", () => {
      throw "invalid args";
    });
    fake.handle("set_shell_prefs", () => {
      throw "no shell";
    });
    const page = start();
    await enterPhase("InProgress");
    expect(pushes().length).toBe(2);
    expect(page.status()).toBe("In game");
  });
});

describe("App layout", () => {
  it("re-creates the tab's page on each visit, so its start-up reads run again", async () => {
    const settingsReads = () => lcuLines("/lol-game-settings/v1/game-settings").length;
    const page = start();
    expect(page.root.querySelector(".large-title p")!.textContent).toBe(
      "Loading champion and item data…",
    );
    provideStaticData(fixtureData());
    await enterPhase("None");
    expect(settingsReads()).toBe(1);
    page.click("Help");
    await advance();
    expect(page.root.querySelector(".page-narrow")).not.toBeNull();
    page.click("Home");
    await advance();
    expect(settingsReads()).toBe(2);
  });
});

// The whole page over odd values left in web storage: by hand, by an older build or by a slip.
// Every tab still renders, and what goes to the native side is what its reader accepts.
const features = ["jungleTimers", "junglePath", "inhibTimers", "liveStats", "skillPrompt"];
const textKeys = ["lanes", "scout", "trayOnClose", "openOnLeague", "autoAccept", "spikeAlerts"];

// [key, stored text]: wrong types, numbers that are not finite, other shapes and text that is
// not JSON, for every stored record and toggle the main page reads.
const oddValues: [string, string][] = [
  ["overlayLayout", '{"mapSize":"big"}'],
  ["overlayLayout", '{"mapSide":null,"mapBottom":[],"hudBottom":{}}'],
  ["overlayLayout", '{"mapLeft":"yes"}'],
  ["overlayLayout", '{"mapLeft":1,"mapSize":1e999}'],
  ["overlayLayout", "[24.5]"],
  ["overlayLayout", '"big"'],
  ["overlayLayout", "{mapSize:30"],
  ["laneAlignment", '{"rowGap":null}'],
  ["laneAlignment", '{"totalsTop":"21"}'],
  ["laneAlignment", '{"rowsTop":true,"swap":"on"}'],
  ["laneAlignment", "null"],
  ...features.flatMap((feature): [string, string][] => [
    [`overlay.${feature}`, '"off"'],
    [`overlay.${feature}`, "0"],
    [`overlay.${feature}`, '{"on":true}'],
    [`overlay.${feature}`, "off"],
  ]),
  ["overlayPreview", "1"],
  ["lanesPreview", "true"],
  ...textKeys.map((key): [string, string] => [key, "ON"]),
  ["focusEnemy", "<b>Zed</b>"],
  ["buildTab", "constructor"],
  ["fitHeight:overlay", "-5"],
];

const tabTitles = [...mainTabs, ...footTabs].map((tab) => tab.label);

async function visitEveryTab(root: HTMLElement) {
  for (const title of tabTitles) {
    act(() => (root.querySelector(`.side-item[title="${title}"]`) as HTMLElement).click());
    await advance(100);
    expect(root.querySelector(".app-content .large-title h1")?.textContent, title).toBeTruthy();
  }
}

describe("the main page over odd stored values", () => {
  it.each(oddValues)("%s = %s: every tab renders and each push is accepted", async (key, text) => {
    const errors: unknown[] = [];
    const onError = (event: ErrorEvent) => errors.push(event.error);
    window.addEventListener("error", onError);
    localStorage.setItem(key, text);
    clientPhase = "InProgress";
    const { root } = start();
    provideStaticData(tabData());
    await advance(1600);
    await visitEveryTab(root);
    window.removeEventListener("error", onError);

    expect(errors).toEqual([]);
    expect(pushes().length).toBeGreaterThan(0);
    for (const config of pushes()) expect(overlayConfigProblem(config)).toBeNull();
    expect(pushes().at(-1)).toMatchObject({ inGame: true });
  });

  it("sends an unknown itemsMode as stored, for the native side to refuse", async () => {
    localStorage.setItem("itemsMode", "Tab");
    start();
    await advance();
    expect(overlayConfigProblem(pushes().at(-1))).toBe(
      "unknown variant `Tab`, expected one of `tab`, `always`, `off`",
    );
  });

  it("shows a wrong-typed layout field at its default; a change stores it sound", async () => {
    localStorage.setItem("overlayLayout", '{"mapSize":"big","mapLeft":"yes","hudBottom":20}');
    const { root } = start();
    await advance();
    act(() => (root.querySelector('.side-item[title="Settings"]') as HTMLElement).click());
    await advance();
    const detail = (title: string) =>
      [...root.querySelectorAll(".row")]
        .find((row) => row.querySelector(".row-title")?.textContent === title)
        ?.querySelector(".row-detail")?.textContent;
    expect(detail("Minimap size")).toBe("24.5% of screen height");
    expect(detail("HUD strip height")).toBe("20.0% of screen height");
    const left = root.querySelector('[aria-label="Minimap on the left"]') as HTMLElement;
    expect(left.getAttribute("aria-checked")).toBe("false");
    act(() => left.click());
    await advance();
    expect(JSON.parse(localStorage.getItem("overlayLayout")!)).toEqual({
      mapSize: 24.5,
      mapSide: 0.3,
      mapBottom: 0.3,
      mapLeft: true,
      hudBottom: 20,
    });
    expect(pushes().at(-1)).toMatchObject({ minimapLeft: true });
  });
});
