import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { PlayerProfile, profileLoadError, type PlayerRef } from "../../src/profile/playerProfile";
import {
  getHistoryByPuuid,
  getRanksByPuuid,
  getSummonerByPuuid,
  lookupPuuid,
  type CurrentSummoner,
  type GameRecord,
  type RankedQueue,
} from "../../src/shared/stats/matchHistory";
import { fetchBenchmarks, fetchMastery } from "../../src/shared/stats/statsApi";
import type { MasteryEntry } from "../../src/shared/stats/statsTypes";
import { gameRecord, remakeGame, times } from "../support/gameRecords";
import { settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/stats/matchHistory", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  lookupPuuid: vi.fn(),
  getSummonerByPuuid: vi.fn(),
  getRanksByPuuid: vi.fn(),
  getHistoryByPuuid: vi.fn(),
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchMastery: vi.fn(),
  fetchBenchmarks: vi.fn(),
}));

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const summoner = { profileIconId: 588, summonerLevel: 231 } as CurrentSummoner;
const solo = {
  queueType: "RANKED_SOLO_5x5",
  tier: "GOLD",
  division: "II",
  leaguePoints: 45,
  wins: 3,
  losses: 1,
  highestTier: "PLATINUM",
  highestDivision: "IV",
} as RankedQueue;
const mastery: MasteryEntry[] = [
  { championId: 238, level: 7, points: 1_234_567 },
  { championId: 5555, level: 5, points: 20_000 },
  { championId: 103, level: 6, points: 45_678 },
];

interface Account {
  puuid?: string | Error;
  summoner?: CurrentSummoner | Error;
  ranks?: RankedQueue[] | Error;
  games?: GameRecord[] | Error;
}
const answer = <T,>(value: T | Error) =>
  value instanceof Error ? Promise.reject(value) : Promise.resolve(value);

/** Every name resolves to the same account unless `accounts` has one for it. */
function serve(base: Account, accounts: Record<string, Account> = {}) {
  vi.mocked(lookupPuuid).mockImplementation((name) => {
    const a = { ...base, ...accounts[name] };
    return answer(a.puuid ?? name);
  });
  const account = (puuid: string) => ({ ...base, ...accounts[puuid] });
  vi.mocked(getSummonerByPuuid).mockImplementation((p) => answer(account(p).summoner ?? summoner));
  vi.mocked(getRanksByPuuid).mockImplementation((p) => answer(account(p).ranks ?? [solo]));
  vi.mocked(getHistoryByPuuid).mockImplementation((p) => answer(account(p).games ?? []));
}

let root: HTMLElement;
let closed = 0;
const onClose = () => void closed++;
const show = (player: PlayerRef) =>
  act(() => render(<PlayerProfile player={player} data={tabData()} onClose={onClose} />, root));
const q = (selector: string) => root.querySelector(selector);
const texts = (selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(fetchMastery).mockReset().mockResolvedValue(mastery);
  vi.mocked(fetchBenchmarks).mockReset().mockResolvedValue(null);
  closed = 0;
  root = document.createElement("div");
  document.body.append(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

// Newest first: Ahri 3 games (2 wins), Zed 2 (1 win), a remake, five more champions.
const history = [
  gameRecord({ championId: 103, win: true, kills: 8, deaths: 2, assists: 6 }),
  gameRecord({ championId: 238, win: false }),
  remakeGame({ championId: 99 }),
  gameRecord({ championId: 103, win: true }),
  gameRecord({ championId: 238, win: true }),
  gameRecord({ championId: 103, win: false }),
];

describe("PlayerProfile", () => {
  it("shows the account, ranks, mastery, figures, form and champions", async () => {
    serve({ games: history });
    show({ name: "Fox Fire", tag: "EUW", championId: 238 });
    expect(texts(".sheet > p")).toEqual(["Loading their profile…"]);
    await settle();
    expect(lookupPuuid).toHaveBeenCalledWith("Fox Fire", "EUW");
    expect(getHistoryByPuuid).toHaveBeenCalledWith("Fox Fire", 30);
    expect(fetchMastery).toHaveBeenCalledWith("Fox Fire#EUW");
    const dialog = q("[role=dialog]")!;
    expect(dialog.getAttribute("aria-label")).toBe("Fox Fire#EUW");
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(q(".profile-icon")!.getAttribute("src")).toMatch(/\/img\/profileicon\/588\.png$/);
    expect(texts(".sheet-title > *")).toEqual(["Fox Fire#EUW", "Level 231"]);
    expect(texts(".rank-peak")).toEqual(["Peak Platinum IV"]);
    // The unknown champion's mastery is left out; the opened champion is highlighted.
    expect(texts(".mastery-row .mastery-name")).toEqual(["Zed", "Ahri"]);
    expect(texts(".mastery-row .small")).toEqual(["Lv 7 · 1.2M", "Lv 6 · 46k"]);
    expect(q(".mastery-row .current .mastery-name")!.textContent).toBe("Zed");
    expect(texts(".stat-tile .stat-label")).toEqual([
      "Last 5 games",
      "KDA",
      "CS / min",
      "Damage / min",
    ]);
    expect(texts(".stat-tile .stat-value")).toEqual(["60%", "2.45", "7.0", "600"]);
    expect(texts(".stat-tile .stat-sub")).toEqual(["3W 2L", "5.6 / 4.4 / 5.2"]);
    expect(q(".sheet-form")!.getAttribute("aria-label")).toBe("Last 5 games");
    expect([...root.querySelectorAll(".form-dot")].map((d) => d.getAttribute("title"))).toEqual([
      "Win",
      "Loss",
      "Win",
      "Win",
      "Loss",
    ]);
    expect(texts(".card-header .muted")).toContain("1W 1L on Zed recently");
    expect(texts(".champ-records > li > span:first-of-type")).toEqual(["Ahri", "Zed"]);
    expect(texts(".champ-records .muted")).toEqual([
      "2W 1L · 67% · 2.8 KDA",
      "1W 1L · 50% · 2.0 KDA",
    ]);
    expect(q(".champ-records .current")!.textContent).toContain("Zed");
  });

  it("says there are no recent games when nothing counted, beside ranks and mastery", async () => {
    serve({ games: [remakeGame(), gameRecord({ queueId: 0, counted: false })] });
    show({ name: "A", tag: "B" });
    await settle();
    expect(q(".ranks")).not.toBeNull();
    expect(q(".mastery-row")).not.toBeNull();
    expect(texts(".sheet > p")).toEqual(["No recent games on this account."]);
    expect(q(".stat-row")).toBeNull();
  });

  it("has no note and no highlight when opened without a champion", async () => {
    serve({ games: history });
    show({ name: "A", tag: "B" });
    await settle();
    expect(q(".current")).toBeNull();
    expect(q(".champ-records")!.closest(".card")!.querySelector(".card-header .muted")).toBeNull();
  });

  it.each<[string, GameRecord[], string]>([
    ["no game on the champion", history, "First recent game on Lux"],
    [
      "a game on it outside the top five",
      [
        ...[1, 2, 3, 4, 5].flatMap((id) => times(2, { championId: id })),
        gameRecord({ championId: 99, win: true }),
      ],
      "1W 0L on Lux recently",
    ],
  ])("notes the champion with %s", async (_name, games, note) => {
    serve({ games });
    show({ name: "A", tag: "B", championId: 99 });
    await settle();
    expect(
      q(".champ-records")!.closest(".card")!.querySelector(".card-header .muted")!.textContent,
    ).toBe(note);
  });

  it("draws one dot per counted game, at most ten", async () => {
    serve({ games: times(14, { win: true }) });
    show({ name: "A", tag: "B" });
    await settle();
    expect(root.querySelectorAll(".form-dot")).toHaveLength(10);
    expect(q(".sheet-form")!.getAttribute("aria-label")).toBe("Last 10 games");
  });

  it("leaves out the icon, level, badges and mastery whose reads failed", async () => {
    serve({ games: history, summoner: new Error("500"), ranks: new Error("500") });
    vi.mocked(fetchMastery).mockResolvedValue(null);
    show({ name: "A", tag: "B" });
    await settle();
    expect(q(".profile-icon")).toBeNull();
    expect(texts(".sheet-title > *")).toEqual(["A#B"]);
    expect(q(".ranks")).toBeNull();
    expect(q(".mastery-row")).toBeNull();
    expect(q(".stat-row")).not.toBeNull();
  });

  it("lists every mastery entry of a known champion in the order received, however many", async () => {
    // Ten unknown champions first, then the three known ones, then Ahri again.
    const unknown = Array.from({ length: 10 }, (_, i) => ({
      championId: 6000 + i,
      level: 5,
      points: 10,
    }));
    const reply = [...unknown, ...mastery, { championId: 103, level: 4, points: 900 }];
    vi.mocked(fetchMastery).mockResolvedValue(reply);
    serve({ games: history });
    show({ name: "A", tag: "B" });
    await settle();
    expect(texts(".mastery-row .mastery-name")).toEqual(["Zed", "Ahri", "Ahri"]);
    expect(texts(".mastery-row .small")).toEqual(["Lv 7 · 1.2M", "Lv 6 · 46k", "Lv 4 · 900"]);
  });

  it.each<[string, unknown]>([
    ["a text", "not a list"],
    ["entries with wrong fields", [null, { championId: 103, level: "x" }]],
  ])("copes with a mastery reply of %s", async (_name, reply) => {
    serve({ games: history });
    vi.mocked(fetchMastery).mockResolvedValue(reply as MasteryEntry[]);
    show({ name: "A", tag: "B" });
    await settle();
    expect(q(".stat-row")).not.toBeNull();
    expect(root.textContent).not.toMatch(/undefined|NaN/);
  });

  it.each<[string, Account]>([
    ["the player is not found", { puuid: new Error("Couldn't find A#B") }],
    ["the first history page fails", { games: new Error("League client not running") }],
  ])("shows one text when %s", async (_name, account) => {
    serve(account);
    show({ name: "A", tag: "B" });
    await settle();
    expect(texts(".sheet > p")).toEqual([profileLoadError]);
  });

  it("never shows mastery that arrives after a failed chain", async () => {
    const late = deferred<MasteryEntry[] | null>();
    vi.mocked(fetchMastery).mockReturnValue(late.promise);
    serve({ puuid: new Error("nobody") });
    show({ name: "A", tag: "B" });
    await settle();
    late.resolve(mastery);
    await settle();
    expect(texts(".sheet > p")).toEqual([profileLoadError]);
    expect(q(".mastery-row")).toBeNull();
  });

  it("drops the answers of the player shown before a name change", async () => {
    const old = deferred<GameRecord[]>();
    const oldMastery = deferred<MasteryEntry[] | null>();
    serve({}, { New: { games: [gameRecord({ championId: 103 })] } });
    vi.mocked(getHistoryByPuuid).mockImplementation((puuid) =>
      puuid === "Old" ? old.promise : Promise.resolve([gameRecord({ championId: 103 })]),
    );
    vi.mocked(fetchMastery).mockImplementation((riotId) =>
      riotId === "Old#EUW" ? oldMastery.promise : Promise.resolve([mastery[2]]),
    );
    show({ name: "Old", tag: "EUW" });
    await settle();
    show({ name: "New", tag: "EUW" });
    await settle();
    old.resolve(times(3, { championId: 238 }));
    oldMastery.resolve([mastery[0]]);
    await settle();
    expect(texts(".champ-records > li > span:first-of-type")).toEqual(["Ahri"]);
    expect(texts(".mastery-name")).toEqual(["Ahri"]);
    expect(texts(".stat-label")[0]).toBe("Last 1 games");
  });

  it("clears an earlier load error when a later load succeeds", async () => {
    serve({ games: history }, { Gone: { puuid: new Error("nobody") } });
    show({ name: "Gone", tag: "EUW" });
    await settle();
    expect(texts(".sheet > p")).toEqual([profileLoadError]);
    show({ name: "Here", tag: "EUW" });
    await settle();
    expect(texts(".sheet > p")).toEqual([]);
    expect(q(".stat-row")).not.toBeNull();
  });

  it("loads again for a new name or tag, not for a new object with the same texts", async () => {
    serve({ games: history });
    show({ name: "A", tag: "B" });
    await settle();
    show({ name: "A", tag: "B", championId: 103 });
    await settle();
    expect(lookupPuuid).toHaveBeenCalledTimes(1);
    expect(q(".champ-records .current")).not.toBeNull();
    show({ name: "A", tag: "C" });
    await settle();
    expect(vi.mocked(lookupPuuid).mock.calls).toEqual([
      ["A", "B"],
      ["A", "C"],
    ]);
  });

  it("closes on Escape anywhere, the close button and the backdrop, not inside the sheet", async () => {
    serve({ games: history });
    const other = document.createElement("input");
    document.body.append(other);
    show({ name: "A", tag: "B" });
    await settle();
    other.focus();
    act(
      () =>
        void other.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    expect(closed).toBe(1);
    act(
      () => void other.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })),
    );
    expect(closed).toBe(1);
    act(() => (q(".sheet-close") as HTMLElement).click());
    expect(closed).toBe(2);
    expect(q(".sheet-close")!.getAttribute("aria-label")).toBe("Close");
    act(() => (q(".stat-row") as HTMLElement).click());
    expect(closed).toBe(2);
    act(() => (q(".sheet-backdrop") as HTMLElement).click());
    expect(closed).toBe(3);
    act(() => render(null, root));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(closed).toBe(3);
    other.remove();
  });
});
