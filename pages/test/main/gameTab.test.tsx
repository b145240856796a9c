import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BuildAdvice } from "../../src/advisor/buildAdvice";
import { unknownChampionIcon, type LiveGameState } from "../../src/shared/game/champions";
import { readGameMode, type ModeFacts } from "../../src/shared/game/gameMode";
import type { LaneBoard, LanePlayer } from "../../src/advisor/laneBoard";
import { formatSignedNumber } from "../../src/shared/ui/numberFormats";
import { GameTab, LanesCard, LaneTable } from "../../src/main/gameTab";
import { diffTone, lanePlayerRef, laneRoleShort } from "../../src/main/gameTabModel";
import type { StaticData } from "../../src/shared/staticData/staticData";
import { fake } from "../fakeHost";
import { click, type Mounted, mount, settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/main/champSelect", () => ({
  ChampSelectHelper: () => <div class="stub-champ-select" />,
}));

const lobbyPath = "/lol-lobby/v2/lobby";
const queueUpText =
  "Champion select and live games open here on their own. Queue up and Brindleway takes it " +
  "from there.";
const noClientText = "Open the League client and Brindleway will connect automatically.";

let page: Mounted | undefined;
const toLocaleString = Number.prototype.toLocaleString;

beforeEach(() => {
  fake.reset();
  fake.route("GET", lobbyPath, null);
  fake.scriptLive({ error: "No game running" });
  // No statistics service: every request is answered "not found".
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("null", { status: 404 })),
  );
  // Digit grouping follows the page's locale; these tests read it in American English.
  vi.spyOn(Number.prototype, "toLocaleString").mockImplementation(function (this: number) {
    return toLocaleString.call(this, "en-US");
  });
});

afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

/** Ahri, Zed and Lux, by key and by id name. */
function gameData(): StaticData {
  const data = tabData();
  data.champions = Object.fromEntries([...data.championsByKey.values()].map((c) => [c.id, c]));
  return data;
}

const side = (championId: string, cs: number, riotId?: string): LanePlayer => ({
  championId,
  name: championId,
  ...(riotId !== undefined ? { riotId } : {}),
  cs,
  gold: 0,
  level: 9,
});

function board(allyGold: number, enemyGold: number, lanes: LaneBoard["lanes"] = []): LaneBoard {
  return { myTeam: "ORDER", lanes, teamGold: { ally: allyGold, enemy: enemyGold } };
}

const midLane = {
  position: "MIDDLE",
  ally: side("Ahri", 151, "Fox Fire#EUW"),
  enemy: side("Zed", 140, "Shade#KR1"),
  goldDiff: 300,
  csDiff: 11,
};
const botLane = {
  position: "BOTTOM",
  ally: side("Lux", 90),
  enemy: side("Zed", 112, "Twin#NA1"),
  goldDiff: -450,
  csDiff: -22,
};

const advice = (lanes: LaneBoard): BuildAdvice =>
  ({
    champion: gameData().champions.Ahri,
    role: "mage",
    lanes,
  }) as unknown as BuildAdvice;

const text = (root: HTMLElement, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent);

describe("formatters", () => {
  it.each([
    [1234, "+1,234", "ahead"],
    [-50, "-50", "behind"],
    [-12345, "-12,345", "behind"],
    [0, "0", "even"],
  ])("a difference of %d reads %s and is %s", (value, shown, tone) => {
    expect(formatSignedNumber(value)).toBe(shown);
    expect(diffTone(value)).toBe(tone);
  });

  it.each([
    ["TOP", "TOP"],
    ["JUNGLE", "JGL"],
    ["MIDDLE", "MID"],
    ["BOTTOM", "BOT"],
    ["UTILITY", "SUP"],
  ])("%s is labelled %s", (position, label) => {
    expect(laneRoleShort(position)).toBe(label);
  });
});

describe("LaneTable", () => {
  it.each([
    [1234, "◀ +1,234g", "ahead"],
    [-50, "-50g ▶", "behind"],
    [0, "0g", "even"],
  ])("a team gold difference of %d reads %s", (diff, shown, tone) => {
    page = mount(<LaneTable report={board(10000 + diff, 10000, [midLane])} version="15.22.1" />);
    const totals = page.root.querySelector(".lane-totals")!;
    const marker = totals.children[1];
    expect(marker.textContent).toBe(shown);
    expect(marker.className).toBe(tone);
  });

  it("shows a champion the static data does not know with a plain placeholder", () => {
    const stranger = { ...side("Newcomer", 120), unknown: true as const };
    page = mount(<LaneTable report={board(0, 0, [{ ...midLane, enemy: stranger }])} version="1" />);
    const icons = [...page.root.querySelectorAll(".lane-side img")];
    expect(icons.map((img) => img.getAttribute("alt"))).toEqual(["Ahri", "Newcomer"]);
    expect(icons[1].getAttribute("src")).toBe(unknownChampionIcon);
  });

  it("shows the totals, the headers and one row of five cells per lane", () => {
    page = mount(<LaneTable report={board(999, 1000, [midLane, botLane])} version="15.22.1" />);
    const root = page.root;
    expect(text(root, ".lane-totals > span")).toEqual(["999", "-1g ▶", "1.0k"]);
    expect(text(root, ".lane-rows > *")).toEqual([
      ...["", "Ally", "CS", "Gold", "Enemy"],
      ...["MID", "151", "+11", "◀ +300", "140"],
      ...["BOT", "90", "-22", "-450 ▶", "112"],
    ]);
    expect(root.querySelector(".lane-head.right")!.textContent).toBe("Enemy");
    expect([...root.querySelectorAll(".lane-diff")].map((e) => e.className)).toEqual([
      "lane-diff ahead",
      "lane-diff ahead",
      "lane-diff behind",
      "lane-diff behind",
    ]);
    const images = [...root.querySelectorAll<HTMLImageElement>(".lane-side img")];
    expect(images.map((img) => [img.alt, img.getAttribute("src")])).toEqual([
      ["Ahri", expect.stringMatching(/\/cdn\/15\.22\.1\/img\/champion\/Ahri\.png$/)],
      ["Zed", expect.stringMatching(/Zed\.png$/)],
      ["Lux", expect.stringMatching(/Lux\.png$/)],
      ["Zed", expect.stringMatching(/Zed\.png$/)],
    ]);
  });

  // Creep scores come in steps of 10: a difference within one step may be none at all.
  it.each<[number, string, string]>([
    [10, "+10", "lane-diff ahead"],
    [9, "0", "lane-diff even"],
    [-9, "0", "lane-diff even"],
    [0, "0", "lane-diff even"],
    [-10, "-10", "lane-diff behind"],
  ])("shows a creep-score difference of %i as %s", (csDiff, shown, tone) => {
    page = mount(<LaneTable report={board(0, 0, [{ ...midLane, csDiff }])} version="15.22.1" />);
    const diff = page.root.querySelector(".lane-diff")!;
    expect([diff.textContent, diff.className]).toEqual([shown, tone]);
  });

  it("says so when the game mode has no lane positions", () => {
    page = mount(<LaneTable report={board(5000, 4000)} version="15.22.1" />);
    expect(page.root.querySelector("p.muted.small")!.textContent).toBe(
      "No lane positions in this game mode.",
    );
    expect(page.root.querySelector(".lane-board")).toBeNull();
  });

  it("lets only players with a Riot ID be picked, allies and enemies alike", async () => {
    const picked: LanePlayer[] = [];
    const report = board(5000, 4000, [midLane, botLane]);
    page = mount(<LaneTable report={report} version="15.22.1" onPick={(p) => picked.push(p)} />);
    const buttons = [...page.root.querySelectorAll<HTMLButtonElement>("button.plain.lane-player")];
    expect(buttons.map((b) => b.title)).toEqual([
      "Fox Fire#EUW: view their profile",
      "Shade#KR1: view their profile",
      "Twin#NA1: view their profile",
    ]);
    // The bot lane's ally has no Riot ID: its image sits in a span named after the champion.
    const bot = page.root.querySelectorAll(".lane-side")[2];
    expect(bot.querySelector("button")).toBeNull();
    expect(bot.querySelector("span[title='Lux'] img")).not.toBeNull();
    await click(buttons[1]);
    expect(picked).toEqual([midLane.enemy]);
  });

  it("offers no buttons without onPick", () => {
    page = mount(<LaneTable report={board(1, 1, [midLane])} version="15.22.1" />);
    expect(page.root.querySelector("button")).toBeNull();
  });
});

describe("lanePlayerRef", () => {
  it.each([
    [
      "a full Riot ID",
      side("Ahri", 0, "Fox Fire#EUW"),
      { name: "Fox Fire", tag: "EUW", championId: 103 },
    ],
    ["a second # ends the tag", side("Zed", 0, "A#B#C"), { name: "A", tag: "B", championId: 238 }],
    ["a champion the data lacks", side("Nobody", 0, "A#B"), { name: "A", tag: "B" }],
    ["a bot without a Riot ID", side("Lux", 0), null],
    ["a Riot ID without a tag", side("Lux", 0, "Lonely"), null],
  ])("%s", (_name, player, expected) => {
    expect(lanePlayerRef(player, gameData())).toEqual(expected);
  });
});

describe("LanesCard", () => {
  it("opens the picked player's profile and closes it again", async () => {
    page = mount(<LanesCard advice={advice(board(1, 1, [midLane]))} data={gameData()} />);
    expect(page.root.querySelector(".card-title")!.textContent).toBe("Lanes");
    await click(page.root.querySelector('button[title^="Shade#KR1"]'));
    const sheet = page.root.querySelector('[role="dialog"]')!;
    expect(sheet.getAttribute("aria-label")).toBe("Shade#KR1");
    await click(sheet.querySelector("button.sheet-close"));
    expect(page.root.querySelector('[role="dialog"]')).toBeNull();
  });
});

describe("GameTab", () => {
  const title = (root: HTMLElement) => root.querySelector(".large-title h1")!.textContent;
  const subtitle = (root: HTMLElement) => root.querySelector(".large-title p")?.textContent;
  const emptyText = (root: HTMLElement) => root.querySelector(".empty-state p")?.textContent;

  async function show(props: Partial<Parameters<typeof GameTab>[0]>) {
    page = mount(
      <GameTab phase={null} data={gameData()} advice={null} lobbyPicks={false} {...props} />,
    );
    await settle();
    return page.root;
  }

  // A remake's row has no review: the text promises none for it.
  const gameOver = `The match shows on Home once Riot publishes it, with its review unless it was a remake. ${queueUpText}`;
  it.each([
    { phase: "Reconnect", lobbyPicks: false, heading: "Game", empty: "No game right now" },
    { phase: "None", lobbyPicks: false, heading: "Game", empty: "No game right now" },
    { phase: "Lobby", lobbyPicks: true, heading: "Swiftplay picks", empty: "No game right now" },
    {
      phase: "Matchmaking",
      lobbyPicks: false,
      heading: "Game",
      empty: "In queue",
      text: "Looking for a match. Champion select opens here as soon as one is found.",
    },
    {
      phase: "ReadyCheck",
      lobbyPicks: false,
      heading: "Game",
      empty: "Match found",
      text: "Accept the match in the League client; champion select opens here next.",
    },
    {
      phase: "GameStart",
      lobbyPicks: false,
      heading: "Game",
      empty: "Loading into the game",
      text: "The live game, with its build and lanes, opens here once the game has loaded.",
    },
    {
      phase: "WaitingForStats",
      lobbyPicks: false,
      heading: "Game",
      empty: "Game over",
      text: gameOver,
    },
    { phase: "EndOfGame", lobbyPicks: false, heading: "Game", empty: "Game over", text: gameOver },
  ])("$phase shows the lobby-pick editor with the phase's waiting state", async (c) => {
    const root = await show({ phase: c.phase, lobbyPicks: c.lobbyPicks });
    expect(title(root)).toBe(c.heading);
    expect(root.querySelector(".empty-state h3")!.textContent).toBe(c.empty);
    expect(emptyText(root)).toBe(c.text ?? queueUpText);
    // The editor asked for the lobby and, without a Swiftplay one, shows its fallback.
    expect(fake.calls("lcu_request").map((a) => a.path)).toContain(lobbyPath);
  });

  it("without a client shows how to connect and asks for no lobby", async () => {
    const root = await show({ phase: null });
    expect(title(root)).toBe("Game");
    expect(emptyText(root)).toBe(noClientText);
    expect(fake.calls("lcu_request")).toEqual([]);
  });

  it("shows only the loading title before the static data", async () => {
    const root = await show({ phase: "InProgress", data: null, advice: advice(board(1, 1)) });
    expect([title(root), subtitle(root)]).toEqual(["Game", "Loading champion and item data…"]);
    expect(root.querySelector(".card, .empty-state")).toBeNull();
  });

  it("claims no loading once the static data failed: the window says why", async () => {
    const root = await show({ phase: "InProgress", data: null, dataFailed: true });
    expect([title(root), subtitle(root)]).toEqual(["Game", undefined]);
  });

  it("says in champion select what waits on the failed static data", async () => {
    const root = await show({
      phase: "ChampSelect",
      data: null,
      dataFailed: true,
      lobbyPicks: false,
    });
    expect([title(root), subtitle(root)]).toEqual(["Champion select", undefined]);
    expect(root.querySelector(".empty-state")?.textContent).toContain(
      "Nothing is imported meanwhile",
    );
    expect(root.querySelector(".stub-champ-select")).toBeNull();
  });

  it("shows the champion select helper in champion select", async () => {
    const root = await show({ phase: "ChampSelect", lobbyPicks: true });
    expect(title(root)).toBe("Champion select");
    expect(root.querySelector(".cs-page > .stub-champ-select")).not.toBeNull();
  });

  it("in a game with advice titles the champion and role and shows the lanes alone", async () => {
    const root = await show({ phase: "InProgress", advice: advice(board(1, 1, [midLane])) });
    expect([title(root), subtitle(root)]).toEqual(["Live game", "Ahri · mage"]);
    // No panel data (the game does not answer): the lanes card is the pair's only card.
    const pair = root.querySelector(".bd-pair.live-pair")!;
    expect([...pair.children].map((c) => c.querySelector(".card-title")?.textContent)).toEqual([
      "Lanes",
    ]);
  });

  it("in a game without advice waits for the game to load", async () => {
    const root = await show({ phase: "InProgress" });
    expect([title(root), subtitle(root)]).toEqual(["Live game", "Waiting for the game to load…"]);
    expect(root.querySelector(".bd-pair")!.children).toHaveLength(0);
  });

  it.each<[string, LiveGameState | null, string, string | null]>([
    ["no state yet", null, "Waiting for the game to load…", null],
    ["a game still loading", { kind: "loading" }, "Waiting for the game to load…", null],
    [
      "a spectated game",
      { kind: "spectating" },
      "Spectating",
      "Build advice and the overlays are for games you play, so they stay off while you watch.",
    ],
    [
      "a champion the game data does not know",
      { kind: "unknownChampion", champion: "新英雄" },
      "新英雄",
      "Brindleway doesn't know 新英雄 yet, so it has no build advice for them. " +
        "It will once Riot's game data includes them.",
    ],
    [
      "a champion without any name",
      { kind: "unknownChampion", champion: "Unknown champion" },
      "Unknown champion",
      "Brindleway doesn't know this champion yet, so it has no build advice for them. " +
        "It will once Riot's game data includes them.",
    ],
  ])("in a game without advice, %s, says so", async (_what, liveState, sub, text) => {
    const root = await show({ phase: "InProgress", liveState });
    expect([title(root), subtitle(root)]).toEqual(["Live game", sub]);
    expect(emptyText(root) ?? null).toBe(text);
  });

  it.each<[string, ModeFacts, string, string]>([
    [
      "Teamfight Tactics",
      { queueId: 1100, gameMode: "TFT", mapId: 22 },
      "Advice and overlays are for League games",
      "Teamfight Tactics is a game of its own, so Brindleway's build advice and overlays stay " +
        "off. They come back in your next League of Legends game.",
    ],
    [
      "Swarm",
      { queueId: 1820, gameMode: "STRAWBERRY", mapId: 33 },
      "No advice in Swarm",
      "Swarm has no shop or rune pages of League's usual kind, so Brindleway offers no build " +
        "advice or overlays in it.",
    ],
    [
      "an unknown mode",
      { queueId: 2300, gameMode: "BRAWL" },
      "No advice for this mode",
      "Brindleway doesn't know this game mode yet, so it offers no build advice or overlays in " +
        "it rather than figures from another mode.",
    ],
  ])("in %s says what Brindleway offers there", async (_what, facts, heading, text) => {
    const liveState: LiveGameState = { kind: "unknownChampion", champion: "Unknown champion" };
    const root = await show({ phase: "InProgress", liveState, mode: readGameMode(facts) });
    expect([title(root), root.querySelector(".empty-state h3")?.textContent]).toEqual([
      "Live game",
      heading,
    ]);
    expect(emptyText(root)).toBe(text);
  });

  it("in Arena names the mode and shows no lanes", async () => {
    const mode = readGameMode({ queueId: 1700, gameMode: "CHERRY", mapId: 30 });
    const root = await show({ phase: "InProgress", mode });
    expect(subtitle(root)).toBe("Arena");
    page!.unmount();
    const lanes = advice(board(1, 0, [midLane]));
    const withAdvice = await show({ phase: "InProgress", mode, advice: lanes });
    expect(withAdvice.querySelector(".lane-board")).toBeNull();
  });

  it("with the advice of a Rift game shows the lanes", async () => {
    const mode = readGameMode({ queueId: 420, gameMode: "CLASSIC", mapId: 11 });
    const root = await show({ phase: "InProgress", mode, advice: advice(board(1, 0, [midLane])) });
    expect(root.querySelector(".lane-board")).not.toBeNull();
  });
});
