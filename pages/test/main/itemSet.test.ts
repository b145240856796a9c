import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lcuRoutes, Reject, type RouteAnswer } from "../support/lcuRoutes";
import { item, staticDataOf } from "../fixtures/advisorFixtures";
import type { ItemData } from "../../src/shared/staticData/staticData";
import type { ItemStats } from "../../src/shared/stats/statsTypes";
import type { ItemSetBlock } from "../../src/main/itemSet";

vi.mock("../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const { invoke } = await import("../../src/shared/host/host");
const { buildItemSetBlocks, writeItemSet } = await import("../../src/main/itemSet");

afterEach(() => vi.mocked(invoke).mockReset());

const boots = (fields: Partial<ItemData> = {}) =>
  item({ tags: ["Boots"], from: ["1001"], gold: { total: 1100, purchasable: true }, ...fields });

/** Completed items 3001 to 3012, upgraded boots 3101 to 3103 and a few that never count. */
function data() {
  const items: Record<string, ItemData> = {
    "1001": item({ tags: ["Boots"], gold: { total: 300, purchasable: true }, into: ["3101"] }),
    "2003": item({ tags: ["Consumable"], gold: { total: 50, purchasable: true } }),
    "1036": item({ gold: { total: 350, purchasable: true }, into: ["3001"] }),
    "3201": item({ maps: { "11": false, "12": true } }),
    "3202": item({ requiredChampion: "Kalista" }),
  };
  for (let id = 3001; id <= 3012; id++) items[String(id)] = item({ name: `Item ${id}` });
  for (let id = 3101; id <= 3103; id++) items[String(id)] = boots();
  return staticDataOf(items);
}

const row = (itemId: number, games: number, winRate = 0.5): ItemStats => ({
  itemId,
  games,
  wins: Math.round(games * winRate),
  winRate,
});

const ids = (block: ItemSetBlock) => block.items.map((entry) => entry.id);

describe("buildItemSetBlocks", () => {
  it("takes the three most played completed items as the core, averaging their win rates", () => {
    const blocks = buildItemSetBlocks(
      [row(3001, 50, 0.5), row(3002, 90, 0.6), row(3003, 70, 0.55), row(3004, 60, 0.9)],
      data(),
      11,
    );
    expect(blocks[0]).toEqual({
      type: "Core build · 68% avg WR",
      items: [
        { id: "3002", count: 1 },
        { id: "3003", count: 1 },
        { id: "3004", count: 1 },
      ],
      hideIfSummonerSpell: "",
      showIfSummonerSpell: "",
    });
    expect(blocks.map((b) => b.type)).toEqual([
      "Core build · 68% avg WR",
      "Situational · best win rate first",
      "Consumables",
    ]);
    expect(ids(blocks[1])).toEqual(["3001"]);
  });

  it.each([
    ["4 games is too few, 5 counts", [row(3001, 4), row(3002, 5)], ["3002"], "50%"],
    ["two items average both", [row(3001, 10, 0.4), row(3002, 10, 0.61)], ["3001", "3002"], "51%"],
  ])("%s", (_name, rows, core, average) => {
    const [first] = buildItemSetBlocks(rows, data(), 11);
    expect([first.type, ids(first)]).toEqual([`Core build · ${average} avg WR`, core]);
  });

  it("ranks situational items by smoothed win rate and keeps six, and lists two boots", () => {
    // Ten completed items: the first three by games are the core; of the other seven, the one
    // with the worst smoothed win rate is left out. Equal keys keep the service's order.
    const rows = [
      row(3001, 100),
      row(3002, 99),
      row(3003, 98),
      row(3004, 10, 0.9), // smoothed (9 + 10) / 30 = 0.633
      row(3005, 80, 0.6), // (48 + 10) / 100 = 0.58
      row(3006, 20, 0.5),
      row(3007, 20, 0.5),
      row(3008, 40, 0.3),
      row(3009, 20, 0.5),
      row(3010, 20, 0.5),
      row(3102, 30),
      row(3101, 60),
      row(3103, 10),
    ];
    const blocks = buildItemSetBlocks(rows, data(), 11);
    expect(blocks.map((b) => [b.type.replace(/ ·.*avg WR/, ""), ids(b)])).toEqual([
      ["Core build", ["3001", "3002", "3003"]],
      ["Boots", ["3101", "3102"]],
      ["Situational · best win rate first", ["3004", "3005", "3006", "3007", "3009", "3010"]],
      ["Consumables", ["2003", "2055"]],
    ]);
    expect(blocks[3].items).toEqual([
      { id: "2003", count: 2 },
      { id: "2055", count: 1 },
    ]);
  });

  it("leaves out components, consumables, other maps' and champions' items, unknown ids", () => {
    const rows = [row(1036, 50), row(2003, 50), row(3201, 50), row(3202, 50), row(9999, 50)];
    expect(buildItemSetBlocks(rows, data(), 11).map((b) => b.type)).toEqual(["Consumables"]);
    // On the Howling Abyss the item for that map alone counts.
    expect(ids(buildItemSetBlocks(rows, data(), 12)[0])).toEqual(["3201"]);
  });

  it("ignores rows and lists of the wrong shape", () => {
    const odd = [null, { itemId: "3001", games: 50 }, { itemId: 3002, games: "50" }, row(3003, 9)];
    expect(ids(buildItemSetBlocks(odd as ItemStats[], data(), 11)[0])).toEqual(["3003"]);
    expect(buildItemSetBlocks({} as unknown as ItemStats[], data(), 11)).toHaveLength(1);
  });
});

const path = "/lol-item-sets/v1/item-sets/42/sets";
const blocks: ItemSetBlock[] = [
  {
    type: "Consumables",
    items: [{ id: "2003", count: 2 }],
    hideIfSummonerSpell: "",
    showIfSummonerSpell: "",
  },
];

function route(routes: Record<string, RouteAnswer>) {
  const fake = lcuRoutes(routes);
  vi.mocked(invoke).mockImplementation(fake.invoke as typeof invoke);
  return fake;
}

const uuid4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const summoner = { "GET /lol-summoner/v1/current-summoner": { summonerId: 42, puuid: "p" } };

describe("writeItemSet", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_700_000_000_000);
  });
  afterEach(() => vi.useRealTimers());

  it("puts the new set first and keeps every other set and key exactly as read", async () => {
    const others = [
      { title: "My own", associatedChampions: [103], blocks: [{ type: "x", items: [] }], n: 1.5 },
      { title: "brindleway: Ahri", associatedChampions: [103], uid: "old" },
      { title: "Brindleway: Ahri", associatedChampions: [238], uid: "other champion" },
      { title: "BrindlewayX", associatedChampions: [103], uid: "not ours" },
      { title: "Thorn Mere build", associatedChampions: [7, 103], uid: "old name" },
      { title: "Brindleway: no champions", uid: "no list" },
      "odd entry",
    ];
    const document = { accountId: 9, itemSets: others, timestamp: 1, extra: { nested: [1, 2] } };
    const fake = route({ ...summoner, [`GET ${path}`]: document, [`PUT ${path}`]: null });
    await writeItemSet(103, "Ahri", 11, blocks);
    expect(fake.lines()).toEqual([
      "GET /lol-summoner/v1/current-summoner",
      `GET ${path}`,
      `PUT ${path}`,
    ]);
    const written = fake.sent[2].body as typeof document & { itemSets: Record<string, unknown>[] };
    expect(Object.keys(written)).toEqual(["accountId", "itemSets", "timestamp", "extra"]);
    expect(written.timestamp).toBe(1_700_000_000_000);
    expect(written.extra).toEqual(document.extra);
    const [mine, ...kept] = written.itemSets;
    expect(JSON.stringify(kept)).toBe(
      JSON.stringify([others[0], others[2], others[3], others[5], others[6]]),
    );
    expect(mine).toEqual({
      title: "Brindleway: Ahri",
      type: "custom",
      map: "any",
      mode: "any",
      associatedChampions: [103],
      associatedMaps: [11],
      blocks,
      preferredItemSlots: [],
      sortrank: 0,
      startedFrom: "blank",
      uid: expect.stringMatching(uuid4),
    });
    expect(Object.keys(mine)[0]).toBe("title");
  });

  it.each([
    ["a null document", null],
    ["a document without a list", { timestamp: 1 }],
    ["a list that is not one", { itemSets: { 0: {} } }],
    ["a failed read", new Reject("500 Internal Server Error: boom")],
  ])("never writes over the player's sets after %s", async (_name, answer) => {
    const fake = route({ ...summoner, [`GET ${path}`]: answer, [`PUT ${path}`]: null });
    await expect(writeItemSet(103, "Ahri", 11, blocks)).rejects.toBeTruthy();
    expect(fake.lines()).not.toContain(`PUT ${path}`);
  });

  it.each([
    ["no summoner id", { puuid: "p" }],
    ["a summoner id of text", { summonerId: "42" }],
    ["a negative summoner id", { summonerId: -42 }],
    ["a summoner id with a fraction", { summonerId: 42.5 }],
    ["no summoner", null],
  ])("fails with %s and sends no item-set request", async (_name, answer) => {
    const fake = route({ "GET /lol-summoner/v1/current-summoner": answer });
    await expect(writeItemSet(103, "Ahri", 11, blocks)).rejects.toThrow(/summoner/);
    expect(fake.lines()).toEqual(["GET /lol-summoner/v1/current-summoner"]);
  });

  it("does nothing without blocks", async () => {
    const fake = route({});
    await writeItemSet(103, "Ahri", 11, []);
    expect(fake.sent).toEqual([]);
  });

  it("runs two writes one after the other", async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    let sets: unknown[] = [];
    const fake = route({
      ...summoner,
      [`GET ${path}`]: async () => {
        await gate;
        return { itemSets: sets };
      },
      [`PUT ${path}`]: (body: unknown) => {
        sets = (body as { itemSets: unknown[] }).itemSets;
        return null;
      },
    });
    const first = writeItemSet(103, "Ahri", 11, blocks);
    const second = writeItemSet(238, "Zed", 11, blocks);
    release();
    await Promise.all([first, second]);
    expect(fake.lines().filter((l) => l.includes("item-sets"))).toEqual([
      `GET ${path}`,
      `PUT ${path}`,
      `GET ${path}`,
      `PUT ${path}`,
    ]);
    expect(sets.map((s) => (s as { title: string }).title)).toEqual([
      "Brindleway: Zed",
      "Brindleway: Ahri",
    ]);
  });
});
