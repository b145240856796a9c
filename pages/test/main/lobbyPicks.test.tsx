import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LobbyPickEditor } from "../../src/main/lobbyPicks";
import { lobbyQueueName, positionPreferenceName } from "../../src/main/lobbyPicksModel";
import type { LobbySlot } from "../../src/shared/client/clientLobby";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import type { ChampionDetail } from "../../src/shared/stats/statsTypes";
import { fake } from "../fakeHost";
import { advance, mountPage, unmountPage } from "../support/overlayPage";
import { deferredAnswer, serveStats, tabData } from "../support/tabs";
import type { FetchAnswer } from "../support/fetchRoutes";
import { writeItemSet } from "../../src/main/itemSet";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/main/itemSet", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/main/itemSet")>()),
  writeItemSet: vi.fn(async () => undefined),
}));

const lobbyPath = "/lol-lobby/v2/lobby";
const slotsPath = "/lol-lobby/v1/lobby/members/localMember/player-slots";
const gone = "That pick isn't in the lobby any more.";

/** The client's lobby: what GET answers and PUT writes the slots of; null: no lobby. */
let lobby: { gameConfig: { queueId: number }; localMember: { playerSlots: LobbySlot[] } } | null;
let hour = 0;

function openLobby(queueId: number, slots: LobbySlot[]) {
  lobby = { gameConfig: { queueId }, localMember: { playerSlots: slots } };
}

beforeEach(() => {
  vi.useFakeTimers();
  // Each test starts past the statistics cache's lifetime, so no answer carries over.
  vi.setSystemTime(Date.UTC(2026, 0, 1) + ++hour * 3_600_000);
  fake.reset();
  lobby = null;
  fake.route("GET", lobbyPath, () => {
    if (!lobby) throw '404 Not Found: {"message":"Invalid URI format"}';
    return structuredClone(lobby);
  });
  fake.route("PUT", slotsPath, (args) => {
    if (!lobby) throw '404 Not Found: {"message":"Invalid URI format"}';
    lobby.localMember.playerSlots = structuredClone(args.body) as LobbySlot[];
    return null;
  });
});

afterEach(() => {
  unmountPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.mocked(writeItemSet).mockReset();
});

const slot = (championId: number, positionPreference?: string): LobbySlot => ({
  championId,
  ...(positionPreference !== undefined ? { positionPreference } : {}),
  perks: "",
  spell1: 4,
  spell2: 12,
  skinId: championId * 1000,
});

const runePage = (keystone: number, games: number) => ({
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [keystone, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  games,
  winRate: 0.55,
});

function detail(games: number, patch: Partial<ChampionDetail> = {}): ChampionDetail {
  return {
    games,
    winRate: 0.524,
    pickRate: 0.1,
    banRate: 0.02,
    position: "MIDDLE",
    runes: [runePage(8112, 400), runePage(8128, 200), runePage(8010, 100)],
    spells: [{ spellIds: [14, 4] }],
    items: [{ itemId: 6655, games: 300, wins: 160, winRate: 0.53 }],
    ...patch,
  };
}

const ok = (body: unknown): FetchAnswer => ({ status: 200, body });

function serve(routes: Record<string, FetchAnswer>) {
  return serveStats(statsBaseUrl(), routes);
}

/** Lets the answers on the way arrive and the page re-render, without the next poll. */
async function settle() {
  for (let i = 0; i < 5; i++) await advance(0);
}

async function showEditor() {
  const root = mountPage(
    <LobbyPickEditor data={tabData()} fallback={<p class="stub-fallback">no lobby</p>} />,
  );
  await settle();
  return root;
}

const cards = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>(".lobby-pick")];
const statusOf = (card: Element) => card.querySelector(".status")?.textContent ?? "";
const logLines = () => fake.calls("write_log").map((args) => `${args.level} ${args.message}`);

async function press(button: Element | null | undefined) {
  if (!button) throw new Error("no button");
  act(() => (button as HTMLElement).click());
  await settle();
}

const importButtons = (card: Element) => [...card.querySelectorAll("button")];

describe("labels", () => {
  it.each([
    ["TOP", "Top"],
    ["JUNGLE", "Jungle"],
    ["MIDDLE", "Mid"],
    ["BOTTOM", "Bot"],
    ["UTILITY", "Support"],
    ["FILL", "Fill"],
    ["UNSELECTED", "Any role"],
    ["toString", "Any role"],
    [undefined, "Any role"],
  ])("the position %s is labelled %s", (preference, label) => {
    expect(positionPreferenceName(preference)).toBe(label);
  });

  it.each([
    [480, "Swiftplay"],
    [490, "Quickplay"],
    [420, "This mode"],
  ])("queue %d is called %s", (queue, name) => {
    expect(lobbyQueueName(queue)).toBe(name);
  });
});

describe("LobbyPickEditor", () => {
  it.each([
    ["no lobby", null],
    ["a ranked solo lobby", 420],
  ])("shows the fallback with %s", async (_name, queue) => {
    if (queue !== null) openLobby(queue, [slot(103, "MIDDLE")]);
    serve({});
    const root = await showEditor();
    expect(root.querySelector(".stub-fallback")).not.toBeNull();
    expect(root.querySelector(".lobby-intro")).toBeNull();
  });

  it("shows the intro and no cards for a lobby without pick slots", async () => {
    openLobby(480, []);
    serve({});
    const root = await showEditor();
    expect(root.querySelector(".muted.lobby-intro")!.textContent).toBe(
      "Swiftplay has no champion select, so set each pick's runes and spells here before you " +
        "queue. Importing changes only that pick in the lobby.",
    );
    expect(cards(root)).toEqual([]);
  });

  it("shows each pick with its position, statistics and first two rune pages", async () => {
    openLobby(480, [slot(103, "MIDDLE"), slot(0), slot(238, "FILL")]);
    const server = serve({
      "/api/champions/103?position=MIDDLE&queue=480": ok(detail(1234)),
      "/api/champions/238?queue=480": ok(detail(40)),
    });
    const root = await showEditor();
    const [ahri, empty, zed] = cards(root);
    expect(ahri.querySelector(".champ-name")!.textContent).toBe("Ahri");
    expect(ahri.querySelector(".champ .muted")!.textContent).toBe("Pick 1 · Mid");
    expect(ahri.querySelector(".champ-stats")!.textContent).toBe(
      "52% WR · 1,234 games in Swiftplay",
    );
    expect(ahri.querySelector(".champ img")!.getAttribute("alt")).toBe("");
    // Three pages in the statistics, two shown, each with its button.
    expect(ahri.querySelectorAll(".pages > li")).toHaveLength(2);
    expect(importButtons(ahri).map((b) => b.textContent)).toEqual(["Import", "Import"]);

    expect(empty.className).toBe("card lobby-pick empty");
    expect(empty.textContent).toBe("Pick 2: choose a champion in the lobby.");

    // A fill pick asks for the statistics over all positions.
    expect(zed.querySelector(".champ .muted")!.textContent).toBe("Pick 3 · Fill");
    expect(server.paths().sort()).toEqual([
      "/api/champions/103?position=MIDDLE&queue=480",
      "/api/champions/238?queue=480",
    ]);
  });

  it.each([
    {
      name: "29 Swiftplay games fall back to ranked",
      ranked: ok(detail(5000)),
      shown: "52% WR · 5,000 games (ranked data)",
    },
    {
      name: "29 Swiftplay games stay without a ranked answer",
      ranked: { status: 500 },
      shown: "52% WR · 29 games in Swiftplay",
    },
  ])("$name, in a Quickplay lobby too", async ({ ranked, shown }) => {
    openLobby(490, [slot(103)]);
    serve({ "/api/champions/103?queue=480": ok(detail(29)), "/api/champions/103": ranked });
    const root = await showEditor();
    expect(root.querySelector(".lobby-intro")!.textContent).toMatch(/^Quickplay has no/);
    expect(cards(root)[0].querySelector(".champ .muted")!.textContent).toBe("Pick 1 · Any role");
    expect(cards(root)[0].querySelector(".champ-stats")!.textContent).toBe(shown);
  });

  it.each([
    ["the service has no figures", 404, "No rune data for this champion yet.", false],
    ["the service is down", 503, "Could not reach the statistics service.", true],
  ])("says so when %s", async (_name, status, text, retry) => {
    openLobby(480, [slot(103, "MIDDLE")]);
    serve({
      "/api/champions/103?position=MIDDLE&queue=480": { status },
      "/api/champions/103?position=MIDDLE": { status },
    });
    const root = await showEditor();
    const card = cards(root)[0];
    expect(card.querySelector(".small, .stats-unreachable p")!.textContent).toBe(text);
    expect(card.querySelector(".stats-unreachable button") !== null).toBe(retry);
    expect(card.querySelector(".champ-stats")).toBeNull();
  });

  it("drops a late answer for the champion the pick held before", async () => {
    openLobby(480, [slot(103, "MIDDLE")]);
    const late = deferredAnswer();
    serve({
      "/api/champions/103?position=MIDDLE&queue=480": late.answer,
      "/api/champions/238?position=MIDDLE&queue=480": ok(detail(777)),
    });
    const root = await showEditor();
    expect(cards(root)[0].querySelector(".small")!.textContent).toBe("Loading builds…");
    lobby!.localMember.playerSlots = [slot(238, "MIDDLE")];
    await advance(2000);
    await settle();
    late.resolve(detail(1234));
    await settle();
    expect(cards(root)[0].querySelector(".champ-stats")!.textContent).toBe(
      "52% WR · 777 games in Swiftplay",
    );
  });
});

describe("importing a lobby pick", () => {
  const ahriPath = "/api/champions/103?position=MIDDLE&queue=480";

  it("writes runes, spells and the item set at 30 games into that pick alone", async () => {
    openLobby(480, [slot(103, "MIDDLE"), slot(238, "TOP")]);
    serve({ [ahriPath]: ok(detail(30)) });
    const root = await showEditor();
    const card = cards(root)[0];
    await press(importButtons(card)[1]);
    expect(statusOf(card)).toBe("Imported runes, spells and item set into pick 1");
    const [written, other] = lobby!.localMember.playerSlots;
    expect(JSON.parse(written.perks as string)).toEqual({
      perkIds: runePage(8128, 0).perkIds,
      perkStyle: 8100,
      perkSubStyle: 8300,
    });
    expect([written.spell1, written.spell2]).toEqual([4, 14]);
    expect(other).toEqual(slot(238, "TOP"));
    expect(vi.mocked(writeItemSet)).toHaveBeenCalledTimes(1);
    expect(vi.mocked(writeItemSet).mock.calls[0].slice(0, 3)).toEqual([103, "Ahri", 11]);
    expect(logLines()).toContain(
      "INFO Swiftplay: imported runes, spells and item set for Ahri (pick 1)",
    );
  });

  it.each([
    ["29 games", detail(29)],
    ["no item rows", detail(900, { items: [] })],
  ])("imports runes and spells only with %s", async (_name, answer) => {
    openLobby(480, [slot(103, "MIDDLE")]);
    serve({ [ahriPath]: ok(answer), "/api/champions/103?position=MIDDLE": { status: 404 } });
    const root = await showEditor();
    await press(importButtons(cards(root)[0])[0]);
    expect(statusOf(cards(root)[0])).toBe("Imported runes, spells into pick 1");
    expect(vi.mocked(writeItemSet)).not.toHaveBeenCalled();
  });

  it("counts the import as done when only the item set fails", async () => {
    vi.mocked(writeItemSet).mockRejectedValueOnce(new Error("no item sets"));
    openLobby(480, [slot(103, "MIDDLE")]);
    serve({ [ahriPath]: ok(detail(30)) });
    const root = await showEditor();
    await press(importButtons(cards(root)[0])[0]);
    expect(statusOf(cards(root)[0])).toBe("Imported runes, spells into pick 1");
    expect(logLines()).toEqual(
      expect.arrayContaining([
        "ERROR Swiftplay item set for Ahri failed: Error: no item sets",
        "INFO Swiftplay: imported runes, spells for Ahri (pick 1)",
      ]),
    );
  });

  it.each([
    {
      name: "the pick was removed",
      change: () => (lobby!.localMember.playerSlots = []),
    },
    {
      name: "the pick holds another champion now",
      change: () => (lobby!.localMember.playerSlots = [slot(238, "MIDDLE")]),
    },
  ])("fails when $name, writing nothing", async ({ change }) => {
    openLobby(480, [slot(103, "MIDDLE")]);
    serve({ [ahriPath]: ok(detail(30)) });
    const root = await showEditor();
    change();
    await press(importButtons(cards(root)[0])[0]);
    expect(statusOf(cards(root)[0])).toBe(`Import failed: ${gone}`);
    expect(fake.calls("lcu_request").filter((a) => a.method === "PUT")).toEqual([]);
    expect(logLines()).toContain(`ERROR Swiftplay import for Ahri failed: ${gone}`);
  });

  it("shows the client's refusal", async () => {
    openLobby(480, [slot(103, "MIDDLE")]);
    fake.route("PUT", slotsPath, () => {
      throw "League client is not running";
    });
    serve({ [ahriPath]: ok(detail(30)) });
    const root = await showEditor();
    await press(importButtons(cards(root)[0])[0]);
    expect(statusOf(cards(root)[0])).toBe("Import failed: League client is not running");
  });

  it("keeps both picks' runes when two imports follow each other quickly", async () => {
    openLobby(480, [slot(103, "MIDDLE"), slot(238, "MIDDLE")]);
    serve({
      [ahriPath]: ok(detail(10)),
      "/api/champions/238?position=MIDDLE&queue=480": ok(
        detail(10, { runes: [runePage(8010, 300)] }),
      ),
      "/api/champions/103?position=MIDDLE": { status: 404 },
      "/api/champions/238?position=MIDDLE": { status: 404 },
    });
    const root = await showEditor();
    const [first, second] = cards(root);
    act(() => {
      importButtons(first)[0].click();
      importButtons(second)[0].click();
    });
    await settle();
    const keystones = lobby!.localMember.playerSlots.map(
      (s) => (JSON.parse(s.perks as string) as { perkIds: number[] }).perkIds[0],
    );
    expect(keystones).toEqual([8112, 8010]);
    expect([statusOf(first), statusOf(second)]).toEqual([
      "Imported runes, spells into pick 1",
      "Imported runes, spells into pick 2",
    ]);
  });

  it("clears the status and reloads when the pick's champion changes", async () => {
    openLobby(480, [slot(103, "MIDDLE")]);
    serve({
      [ahriPath]: ok(detail(30)),
      "/api/champions/99?position=MIDDLE&queue=480": ok(detail(31)),
    });
    const root = await showEditor();
    await press(importButtons(cards(root)[0])[0]);
    expect(statusOf(cards(root)[0])).not.toBe("");
    // The written runes alone change nothing on the card.
    await advance(2000);
    expect(statusOf(cards(root)[0])).not.toBe("");
    lobby!.localMember.playerSlots = [slot(99, "MIDDLE")];
    await advance(2000);
    await settle();
    const card = cards(root)[0];
    expect(card.querySelector(".champ-name")!.textContent).toBe("Lux");
    expect(statusOf(card)).toBe("");
    expect(card.querySelector(".champ-stats")!.textContent).toBe("52% WR · 31 games in Swiftplay");
  });
});
