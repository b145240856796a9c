import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Reject, type RouteAnswer } from "../../support/lcuRoutes";
import {
  type ClientRunePage,
  freshClientModule,
  settled,
  champSelectState,
  runeOption,
} from "../../support/clientModule";
import { readBackPausesMs } from "../../../src/shared/client/clientRunes";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(async () => ({
  ...(await import("../../../src/shared/client/clientRunes")),
  ...(await import("../../../src/shared/client/clientRequest")),
}));

describe("page name patterns", () => {
  it.each([
    ["Brindleway: Ahri", true, false],
    ["brindleway", true, false],
    ["THORN MERE - Jinx", true, false],
    ["Brindleways", false, false],
    ["Brindleway2", false, false],
    ["Brindleway_x", false, false],
    ["My Brindleway", false, false],
    ["Blitz: Jinx", false, true],
    ["mobalytics Ahri", false, true],
    ["Moba", false, true],
    ["Poro's page", false, true],
    ["Porofessor", false, true],
    ["Poroking", false, false],
  ])("%s", (name, own, other) => {
    expect(client.ops.ownPagePattern.test(name)).toBe(own);
    expect(client.ops.otherToolPagePattern.test(name)).toBe(other);
  });
});

describe("toRuneOption", () => {
  const runes = (n: number) => Array.from({ length: n }, (_, i) => 8000 + i);
  it.each([
    [
      "seven runes get the stat shard padding",
      { primaryStyleId: 8100, subStyleId: 8300, perks: runes(7) },
      { perkIds: [...runes(6), 5008, 5008, 5011] },
    ],
    [
      "eight runes drop the seventh and eighth",
      { primaryPerkStyleId: 8100, secondaryPerkStyleId: 8300, perks: runes(8) },
      { perkIds: [...runes(6), 5008, 5008, 5011] },
    ],
    [
      "ten runes as records keep the first nine",
      { primaryPerkStyleId: 8100, subStyleId: 8300, perks: runes(10).map((id) => ({ id })) },
      { perkIds: runes(9) },
    ],
  ])("%s", (_name, page, expected) => {
    expect(client.ops.toRuneOption(page)).toEqual({
      primaryStyleId: 8100,
      subStyleId: 8300,
      spellIds: [],
      position: "",
      ...expected,
    });
  });

  it.each([
    [
      "a keystone listed first stays once",
      { keystone: { id: 8000 }, perks: runes(9).map((id) => ({ id })) },
      runes(9),
    ],
    [
      "a keystone missing from the perks goes first",
      { keystone: { id: 8112 }, perks: runes(8).map((id) => ({ id })) },
      [8112, ...runes(8)],
    ],
    [
      "a keystone listed later moves to the front",
      { keystone: 8003, perks: runes(9) },
      [8003, 8000, 8001, 8002, 8004, 8005, 8006, 8007, 8008],
    ],
  ])("%s", (_name, page, perkIds) => {
    const full = { primaryPerkStyleId: 8100, secondaryPerkStyleId: 8300, ...page };
    expect(client.ops.toRuneOption(full)?.perkIds).toEqual(perkIds);
  });

  it.each([
    ["null", null],
    ["without an id", {}],
    ["of id 0", { id: 0 }],
  ])("drops a page whose keystone is %s", (_name, keystone) => {
    const page = { primaryPerkStyleId: 8100, secondaryPerkStyleId: 8300, perks: runes(9) };
    expect(client.ops.toRuneOption({ ...page, keystone })).toBeNull();
  });

  it("takes the spells and the position of the page", () => {
    const page = { primaryStyleId: 1, subStyleId: 2, perks: runes(9), position: "TOP" };
    expect(client.ops.toRuneOption({ ...page, summonerSpellIds: [4, 12] })).toMatchObject({
      spellIds: [4, 12],
      position: "TOP",
    });
    expect(client.ops.toRuneOption({ ...page, summonerSpells: [4, 14] })?.spellIds).toEqual([
      4, 14,
    ]);
  });

  it.each([
    ["five runes", { primaryStyleId: 1, subStyleId: 2, perks: runes(5) }],
    ["no secondary path", { primaryStyleId: 1, perks: runes(9) }],
    ["no primary path", { secondaryPerkStyleId: 2, perks: runes(9) }],
    ["no runes", { primaryStyleId: 1, subStyleId: 2 }],
  ])("drops a page with %s", (_name, page) => {
    expect(client.ops.toRuneOption(page)).toBeNull();
  });
});

describe("getRecommendedPages", () => {
  const base = "GET /lol-perks/v1/recommended-pages/champion/103/position";
  const page = { primaryStyleId: 8100, subStyleId: 8300, perks: [1, 2, 3, 4, 5, 6, 7, 8, 9] };

  it("asks NONE only when the player's position yields nothing usable", async () => {
    const lcu = client.route({
      [`${base}/JUNGLE/map/11`]: [{ perks: [1] }],
      [`${base}/NONE/map/11`]: [page],
    });
    const options = await client.ops.getRecommendedPages(champSelectState({ position: "jungle" }));
    expect(options.map((o) => o.perkIds)).toEqual([page.perks]);
    expect(lcu.lines()).toEqual([`${base}/JUNGLE/map/11`, `${base}/NONE/map/11`]);
  });

  it("stops at the first position with options, in the client's order", async () => {
    const second = { ...page, primaryStyleId: 8200 };
    const lcu = client.route({ [`${base}/TOP/map/12`]: [page, { perks: [] }, second] });
    const options = await client.ops.getRecommendedPages(
      champSelectState({ position: "TOP", mapId: 12 }),
    );
    expect(options.map((o) => o.primaryStyleId)).toEqual([8100, 8200]);
    expect(lcu.lines()).toEqual([`${base}/TOP/map/12`]);
  });

  it("reads past the entries of the client's list that are no pages", async () => {
    client.route({ [`${base}/MIDDLE/map/11`]: [null, 5, "page", [page], page] });
    const options = await client.ops.getRecommendedPages(champSelectState({ position: "MIDDLE" }));
    expect(options.map((o) => o.perkIds)).toEqual([page.perks]);
  });

  it("tries only NONE for an empty position, and counts failures as empty", async () => {
    const lcu = client.route({ [`${base}/NONE/map/11`]: new Reject("500 Internal Server Error") });
    expect(await client.ops.getRecommendedPages(champSelectState({ position: "" }))).toEqual([]);
    expect(lcu.lines()).toEqual([`${base}/NONE/map/11`]);
  });

  it("encodes the position and refuses a champion id that is not an integer", async () => {
    const lcu = client.route({});
    await client.ops.getRecommendedPages(champSelectState({ position: "a/../b?c" }));
    expect(lcu.lines()[0]).toBe(`${base}/A%2F..%2FB%3FC/map/11`);
    await expect(
      client.ops.getRecommendedPages(champSelectState({ championId: Number("Ahri") })),
    ).rejects.toThrow("champion id is not an integer: NaN");
    expect(lcu.sent).toHaveLength(2);
  });
});

describe("importRunePage", () => {
  const own = { id: 11, name: "Brindleway: Ahri", isEditable: true, isDeletable: true };
  const own2 = { id: 12, name: "THORN MERE", isEditable: true };
  const current = { id: 20, name: "My page", current: true, isEditable: true };
  const blitz = { id: 30, name: "Blitz: Jinx", isEditable: true };
  const lookalike = { id: 40, name: "Brindlewayish", isEditable: true };
  const fixedOwn = { id: 1, name: "Brindleway preset", isEditable: false };
  const undeletableOwn = { id: 2, name: "Brindleway x", isEditable: true, isDeletable: false };

  const READ = ["GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory"];
  const CREATE = "POST /lol-perks/v1/pages";
  const del = (id: number) => `DELETE /lol-perks/v1/pages/${id}`;
  const room = { canAddCustomPage: true };
  const full = { canAddCustomPage: false };

  const cases: { name: string; pages: object[]; inventory: RouteAnswer; requests: string[] }[] = [
    {
      name: "own page is replaced though there is room",
      pages: [current, own],
      inventory: room,
      requests: [...READ, del(11), CREATE],
    },
    {
      name: "only the first own page is replaced",
      pages: [own2, own, current],
      inventory: room,
      requests: [...READ, del(12), CREATE],
    },
    {
      name: "another tool's page is kept while there is room",
      pages: [blitz, current],
      inventory: room,
      requests: [...READ, CREATE],
    },
    {
      name: "another tool's page makes room before the current one",
      pages: [current, blitz],
      inventory: full,
      requests: [...READ, del(30), CREATE],
    },
    {
      name: "the current page makes room last",
      pages: [lookalike, current],
      inventory: full,
      requests: [...READ, del(20), CREATE],
    },
    {
      name: "a name that only begins like ours is not ours",
      pages: [lookalike, current],
      inventory: room,
      requests: [...READ, CREATE],
    },
    {
      name: "pages that cannot be edited or deleted are never chosen",
      pages: [fixedOwn, undeletableOwn],
      inventory: room,
      requests: [...READ, CREATE],
    },
    {
      name: "a failed inventory read is room: another tool's page stays",
      pages: [blitz, current],
      inventory: new Reject("500"),
      requests: [...READ, CREATE],
    },
    {
      name: "a failed inventory read still replaces our own page",
      pages: [current, own],
      inventory: new Reject("500"),
      requests: [...READ, del(11), CREATE],
    },
  ];
  it.each(cases)("$name", async ({ pages, inventory, requests }) => {
    const lcu = client.route({
      "GET /lol-perks/v1/pages": pages,
      "GET /lol-perks/v1/inventory": inventory,
      [CREATE]: {},
      ...Object.fromEntries([11, 12, 20, 30, 40].map((id) => [del(id), null])),
    });
    await client.ops.importRunePage(runeOption, "Ahri");
    expect(lcu.lines()).toEqual(requests);
    expect(lcu.sent.at(-1)?.body).toEqual({
      name: "Brindleway: Ahri",
      primaryStyleId: 8100,
      subStyleId: 8300,
      selectedPerkIds: runeOption.perkIds,
      current: true,
    });
  });

  it("refuses with full slots and no page to replace, after the inventory read", async () => {
    const lcu = client.route({
      "GET /lol-perks/v1/pages": [fixedOwn],
      "GET /lol-perks/v1/inventory": full,
    });
    await expect(client.ops.importRunePage(runeOption, "Ahri")).rejects.toThrow(
      "All rune page slots hold your own pages. " +
        "Select one to overwrite, or delete one, then import again.",
    );
    expect(lcu.lines()).toEqual(READ);
  });

  describe("after a failed write, reads the pages back", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    const deleted = {
      ...own,
      primaryStyleId: 8000,
      subStyleId: 8200,
      selectedPerkIds: [1, 2],
      current: true,
    };
    const restoreBody = {
      name: "Brindleway: Ahri",
      primaryStyleId: 8000,
      subStyleId: 8200,
      selectedPerkIds: [1, 2],
      current: true,
    };
    const created = { id: 50, name: "Brindleway: Ahri", current: true, isEditable: true };
    const again = { id: 51, name: "Brindleway: Ahri", isEditable: true };
    const lost = new Reject("Connection reset after the request was sent");
    const putBack = 'Your rune page "Brindleway: Ahri" was put back.';
    const notPutBack = 'Your rune page "Brindleway: Ahri" was deleted and could not be put back.';
    const readBack = "GET /lol-perks/v1/pages";

    interface Case {
      name: string;
      /** What the client holds when read back; a Reject when the read fails. */
      after: object[] | Reject;
      remove?: RouteAnswer;
      creates: RouteAnswer[];
      requests: string[];
      /** The rejection's text, null for an import that took place; the body put back. */
      error: string | null;
      restored?: object;
    }
    const cases: Case[] = [
      {
        name: "a refused delete that left the page: nothing more is done",
        after: [deleted],
        remove: new Reject("500 Internal Server Error: busy"),
        creates: [],
        requests: [...READ, del(11), readBack],
        error: "500 Internal Server Error: busy",
      },
      {
        name: "a delete whose answer was lost after it took place: the page is put back",
        after: [],
        remove: lost,
        creates: [{}],
        requests: [...READ, del(11), readBack, CREATE],
        error: `${lost.text} ${putBack}`,
        restored: restoreBody,
      },
      {
        name: "a refused create after the delete: the page is put back",
        after: [],
        creates: [new Reject("400 Bad Request: invalid perks"), {}],
        requests: [...READ, del(11), CREATE, readBack, CREATE],
        error: `400 Bad Request: invalid perks ${putBack}`,
        restored: restoreBody,
      },
      {
        name: "a page the client refuses to take back is said to be lost after the last read",
        after: [],
        creates: Array(6).fill(new Reject("500 Internal Server Error: busy")),
        requests: [...READ, del(11), CREATE, ...Array(5).fill([readBack, CREATE]).flat()],
        error: `500 Internal Server Error: busy ${notPutBack}`,
      },
      {
        name: "a page whose put-backs all went unanswered may not be back",
        after: [],
        creates: Array(6).fill(lost),
        requests: [...READ, del(11), CREATE, ...Array(5).fill([readBack, CREATE]).flat()],
        error: `${lost.text} Your rune page "Brindleway: Ahri" was deleted and may not have been put back.`,
      },
      {
        name: "a create whose answer was lost after it took place: the import stands",
        after: [created],
        creates: [lost],
        requests: [...READ, del(11), CREATE, readBack],
        error: null,
      },
      {
        name: "two new pages of ours: the one not current goes",
        after: [again, created],
        creates: [lost],
        requests: [...READ, del(11), CREATE, readBack, del(51)],
        error: null,
      },
      {
        name: "pages that cannot be read back, again and again: the deleted page is put back",
        after: new Reject("503 Service Unavailable"),
        creates: [new Reject("400 Bad Request"), {}],
        requests: [...READ, del(11), CREATE, ...Array(5).fill(readBack), CREATE],
        error: `400 Bad Request The rune pages could not be read back. ${putBack}`,
        restored: restoreBody,
      },
    ];
    it.each(cases)("$name", async ({ after, remove, creates, requests, error, restored }) => {
      let reads = 0;
      let create = 0;
      const lcu = client.route({
        "GET /lol-perks/v1/pages": () => {
          if (reads++ === 0) return [deleted];
          if (after instanceof Reject) throw after.text;
          return after;
        },
        "GET /lol-perks/v1/inventory": full,
        [del(11)]: remove ?? null,
        [del(51)]: null,
        [CREATE]: () => {
          const answer = creates[create++];
          if (answer instanceof Reject) throw answer.text;
          return answer;
        },
      });
      const result = settled(client.ops.importRunePage(runeOption, "Ahri"));
      await vi.runAllTimersAsync();
      const outcome = await result;
      if (error === null) expect(outcome).toEqual({ ok: true });
      else
        expect(outcome.ok ? "" : String(outcome.error)).toSatisfy((e: string) => e.endsWith(error));
      expect(lcu.lines()).toEqual(requests);
      if (restored) expect(lcu.sent.at(-1)?.body).toEqual(restored);
    });

    it("a refused create with nothing deleted puts nothing back", async () => {
      const lcu = client.route({
        "GET /lol-perks/v1/pages": [current],
        "GET /lol-perks/v1/inventory": room,
        [CREATE]: new Reject("400 Bad Request"),
      });
      await expect(client.ops.importRunePage(runeOption, "Ahri")).rejects.toBe("400 Bad Request");
      expect(lcu.lines()).toEqual([...READ, CREATE, readBack]);
    });
  });

  // A League client that keeps the rune pages and applies the writes it is sent. A fault
  // hits the next request of its kind: "lost" applies it and loses the answer, "refused" does not
  // apply it; either way the client may then be away for some requests (restarting: nothing
  // applied, "League client not running"). A client away at the request itself never got it.
  describe("with a client that restarts or loses answers, the player's page survives", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    interface Fault {
      on: "DELETE" | "POST";
      kind: "lost" | "refused" | "away";
      away?: number;
      times?: number;
    }
    const lostText = "Connection reset after the request was sent";
    const awayText = "League client not running";
    const refusedText = "400 Bad Request: invalid perks";

    function fakeClient(faults: Fault[]) {
      const book: ClientRunePage[] = [
        { id: 1, name: "Ranked", primaryStyleId: 8000, subStyleId: 8200, selectedPerkIds: [1, 2] },
        { id: 2, name: "Fun", primaryStyleId: 8300, subStyleId: 8400, selectedPerkIds: [3, 4] },
      ].map((page, i) => ({ ...page, current: i === 0, isEditable: true, isDeletable: true }));
      let nextId = 10;
      let away = 0;
      const pending = faults.map((fault) => ({ ...fault, left: fault.times ?? 1 }));
      function apply(method: string, path: string, body: unknown): unknown {
        if (method === "GET" && path === "/lol-perks/v1/pages") return book;
        if (method === "GET" && path === "/lol-perks/v1/inventory") {
          return { canAddCustomPage: book.length < 2 };
        }
        if (method === "DELETE") {
          const at = book.findIndex((page) => `/lol-perks/v1/pages/${page.id}` === path);
          if (at < 0) throw "404 Not Found";
          book.splice(at, 1);
          return null;
        }
        if (method === "POST" && path === "/lol-perks/v1/pages") {
          if (book.length >= 2) throw "400 Bad Request: Max pages reached";
          const page = {
            ...(body as ClientRunePage),
            id: nextId++,
            isEditable: true,
            isDeletable: true,
          };
          if (page.current) for (const other of book) other.current = false;
          book.push(page);
          return page;
        }
        throw `no route for ${method} ${path}`;
      }
      client.invoke.mockImplementation(async (_command: string, args: Record<string, unknown>) => {
        const { method, path, body } = args as { method: string; path: string; body: unknown };
        if (away > 0) {
          away--;
          throw awayText;
        }
        const fault = pending.find((f) => f.on === method && f.left > 0);
        if (!fault) return structuredClone(apply(method, path, body));
        fault.left--;
        away = fault.away ?? 0;
        if (fault.kind === "lost") apply(method, path, body);
        throw fault.kind === "lost" ? lostText : fault.kind === "refused" ? refusedText : awayText;
      });
      /** The pages in the client by name, with their paths; "*" marks the current one. */
      return () =>
        book
          .map(
            (page) =>
              `${page.current ? "*" : ""}${page.name} ${page.primaryStyleId}/${page.subStyleId}`,
          )
          .sort((a, b) => a.replace("*", "").localeCompare(b.replace("*", "")));
    }

    const ranked = "*Ranked 8000/8200";
    const fun = "Fun 8300/8400";
    const imported = "*Brindleway: Ahri 8100/8300";
    const putBack = 'Your rune page "Ranked" was put back.';
    const cases: { name: string; faults: Fault[]; pages: string[]; status: string | null }[] = [
      ...[0, 1, 3].map((n) => ({
        name: `a lost DELETE, then the client away for ${n} requests: the page is put back`,
        faults: [{ on: "DELETE" as const, kind: "lost" as const, away: n }],
        pages: [fun, ranked],
        status: `${lostText} ${putBack}`,
      })),
      {
        name: "a lost DELETE and a client away for every read-back: put back at the end",
        faults: [{ on: "DELETE", kind: "lost", away: readBackPausesMs.length + 1 }],
        pages: [fun, ranked],
        status: `${lostText} The rune pages could not be read back. ${putBack}`,
      },
      {
        name: "a lost DELETE and a client that never comes back: said to be perhaps missing",
        faults: [{ on: "DELETE", kind: "lost", away: 99 }],
        pages: [fun],
        status:
          `${lostText} The rune pages could not be read back, ` +
          'so your rune page "Ranked" may be missing.',
      },
      {
        name: "a DELETE the client never got while away: nothing put back, no second copy",
        faults: [{ on: "DELETE", kind: "away", away: 3 }],
        pages: [fun, ranked],
        status: awayText,
      },
      {
        name: "a lost create: the import stands",
        faults: [{ on: "POST", kind: "lost" }],
        pages: [imported, fun],
        status: null,
      },
      {
        name: "a lost create, then the client away for 3 requests: the import stands",
        faults: [{ on: "POST", kind: "lost", away: 3 }],
        pages: [imported, fun],
        status: null,
      },
      {
        name: "a refused create and a restore whose answer is lost: said to be put back",
        faults: [
          { on: "POST", kind: "refused" },
          { on: "POST", kind: "lost" },
        ],
        pages: [fun, ranked],
        status: `${refusedText} ${putBack}`,
      },
      {
        name: "a refused create, then restores refused while away: put back once it is back",
        faults: [
          { on: "POST", kind: "refused", away: 1 },
          { on: "POST", kind: "away", away: 2 },
        ],
        pages: [fun, ranked],
        status: `${refusedText} ${putBack}`,
      },
      {
        name: "every restore refused: said to be lost",
        faults: [{ on: "POST", kind: "refused", times: 99 }],
        pages: [fun],
        status: `${refusedText} Your rune page "Ranked" was deleted and could not be put back.`,
      },
    ];
    it.each(cases)("$name", async ({ faults, pages, status }) => {
      const pagesNow = fakeClient(faults);
      const result = settled(client.ops.importRunePage(runeOption, "Ahri"));
      await vi.runAllTimersAsync();
      const outcome = await result;
      expect(pagesNow()).toEqual(pages);
      expect(outcome.ok ? null : client.ops.clientMessage(outcome.error)).toBe(status);
    });
  });

  it.each([
    ["not a list", { pages: [] }],
    ["a list with a null entry", [null, current]],
    ["a list with a number", [20]],
  ])("says that a page list that is %s was not understood", async (_name, pages) => {
    const lcu = client.route({ "GET /lol-perks/v1/pages": pages });
    await expect(client.ops.importRunePage(runeOption, "Ahri")).rejects.toThrow(
      "The League client's answer about your rune pages wasn't understood.",
    );
    expect(lcu.lines()).toEqual(["GET /lol-perks/v1/pages"]);
  });

  it("runs imports one at a time, a failed one included", async () => {
    let reads = 0;
    const lcu = client.route({
      "GET /lol-perks/v1/pages": () => {
        if (++reads === 1) throw "503 Service Unavailable";
        return [own];
      },
      "GET /lol-perks/v1/inventory": room,
      [del(11)]: null,
      [CREATE]: {},
    });
    const imports = [
      client.ops.importRunePage(runeOption, "Ahri"),
      client.ops.importRunePage(runeOption, "Lux"),
      client.ops.importRunePage(runeOption, "Zed"),
    ];
    const results = await Promise.allSettled(imports);
    expect(results.map((r) => r.status)).toEqual(["rejected", "fulfilled", "fulfilled"]);
    const one = [...READ, del(11), CREATE];
    expect(lcu.lines()).toEqual(["GET /lol-perks/v1/pages", ...one, ...one]);
  });
});

describe("setSummonerSpells keeps Flash where the player has it", () => {
  it.each([
    [[4, 14], 4, [4, 14]],
    [[4, 14], 7, [14, 4]],
    [[14, 4], 4, [4, 14]],
    [[14, 4], 7, [14, 4]],
    [[12, 14], 4, [12, 14]],
    [[12, 14, 4], 4, [12, 14]],
  ])("%j with first spell %i sends %j", async (ids, first, [spell1Id, spell2Id]) => {
    const lcu = client.route({ "PATCH /lol-champ-select/v1/session/my-selection": null });
    await client.ops.setSummonerSpells(ids, champSelectState({ spell1Id: first }));
    expect(lcu.sent).toEqual([
      {
        method: "PATCH",
        path: "/lol-champ-select/v1/session/my-selection",
        body: { spell1Id, spell2Id },
      },
    ]);
  });

  it("sends nothing for fewer than two spells", async () => {
    const lcu = client.route({});
    await client.ops.setSummonerSpells([4], champSelectState());
    await client.ops.setSummonerSpells([], champSelectState());
    expect(lcu.sent).toEqual([]);
  });
});
