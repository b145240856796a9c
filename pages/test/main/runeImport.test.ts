// The whole champion-select import against a League client that keeps its rune pages and
// applies what it is sent, while each request of the import may fail: the player's pages are in
// the client at the end, or the status line and the log say which is not; and no page of ours is
// ever there twice.
import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type ClientRunePage, champSelectState, freshClientModule } from "../support/clientModule";
import type { StaticData } from "../../src/shared/staticData/staticData";

vi.mock("../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(() => import("../../src/main/runeImport"));

/**
 * How the client answers one request: "lost" carries it out and the answer never comes,
 * "refused" and "delegate" answer with an error and do nothing, "away" never reaches the client.
 */
const kinds = ["ok", "lost", "refused", "delegate", "away"] as const;
type Kind = (typeof kinds)[number];

const failureTexts: Record<Exclude<Kind, "ok">, string> = {
  lost:
    "error sending request for https://127.0.0.1:2999/lol-perks/v1/pages: " +
    "Operation timed out after 5000 milliseconds with 0 bytes received",
  refused: '500 Internal Server Error: {"httpStatus":500,"message":"busy"}',
  delegate:
    '404 Not Found: {"errorCode":"RPC_ERROR","httpStatus":404,"message":"No active delegate"}',
  away: "League client not running",
};

const page = (id: number, name: string, style: number, current = false): ClientRunePage => ({
  id,
  name,
  primaryStyleId: style,
  subStyleId: 8400,
  selectedPerkIds: [style + 1, style + 2],
  current,
  isEditable: true,
  isDeletable: true,
});

// Three slots for pages of the player's own.
const slots = 3;
// Each with the page that an import replaces.
const books: { name: string; pages: ClientRunePage[]; replaced: string }[] = [
  {
    name: "full: the player's current page makes room",
    replaced: "Ranked",
    pages: [page(1, "Ranked", 8000, true), page(2, "Fun", 8200), page(3, "Aram", 8300)],
  },
  {
    name: "with room: our page for the champion is replaced",
    replaced: "Brindleway: Ahri",
    pages: [page(1, "Ranked", 8000, true), page(4, "Brindleway: Ahri", 8200)],
  },
  {
    name: "full: our page for another champion makes room",
    replaced: "Brindleway: Zed",
    pages: [page(1, "Ranked", 8000, true), page(2, "Fun", 8200), page(5, "Brindleway: Zed", 8300)],
  },
];

const option = {
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  spellIds: [4, 14],
  position: "",
};
const state = champSelectState();

/** How the client answers the request of this method, the import's `asked`-th (from 0). */
type Answers = (method: string, asked: number) => Kind;
const inTurn =
  (schedule: readonly Kind[]): Answers =>
  (_method, asked) =>
    schedule[asked] ?? "ok";

/** The client, answering the import's requests as `answers` says. */
function leagueClient(start: ClientRunePage[], answers: Answers) {
  const book = structuredClone(start);
  let nextId = 100;
  let asked = 0;
  const log: string[] = [];
  function apply(method: string, path: string, body: unknown): unknown {
    if (method === "GET" && path === "/lol-perks/v1/pages") return book;
    if (method === "GET" && path === "/lol-perks/v1/inventory") {
      return { canAddCustomPage: book.length < slots };
    }
    if (method === "DELETE") {
      const at = book.findIndex((p) => path === `/lol-perks/v1/pages/${p.id}`);
      if (at < 0) throw "404 Not Found: no such page";
      book.splice(at, 1);
      return null;
    }
    if (method === "POST" && path === "/lol-perks/v1/pages") {
      if (book.length >= slots) throw "400 Bad Request: Max pages reached";
      const made = {
        ...(body as ClientRunePage),
        id: nextId++,
        isEditable: true,
        isDeletable: true,
      };
      if (made.current) for (const other of book) other.current = false;
      book.push(made);
      return made;
    }
    if (method === "PATCH" && path === "/lol-champ-select/v1/session/my-selection") return null;
    throw `no route for ${method} ${path}`;
  }
  client.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
    if (command === "write_log") {
      log.push(`${String(args.level)} ${String(args.message)}`);
      return null;
    }
    const { method, path, body } = args as { method: string; path: string; body: unknown };
    const kind = answers(method, asked++);
    if (kind === "ok") return structuredClone(apply(method, path, body));
    if (kind === "lost") apply(method, path, body);
    throw failureTexts[kind];
  });
  return { book, log };
}

const content = (p: ClientRunePage) => `${p.name} ${p.primaryStyleId}/${p.subStyleId}`;
const ownName = /^brindleway\b/i;

/** Runs one import under the schedule; gives what is wrong with the end, nothing when sound. */
async function faultsOf(
  start: ClientRunePage[],
  replaced: string,
  schedule: readonly Kind[],
): Promise<string[]> {
  const { book, log } = leagueClient(start, inTurn(schedule));
  const statuses: string[] = [];
  const target = {
    state,
    championId: 103,
    championName: "Ahri",
    map: 11,
    detail: null,
    data: {} as StaticData,
  };
  const done = client.ops.importRuneOption(option, target, (s) => statuses.push(s));
  await vi.runAllTimersAsync();
  await done;
  const status = statuses.at(-1) ?? "";
  const errors = log.filter((line) => line.startsWith("ERROR Rune import for Ahri failed: "));
  const wrong: string[] = [];
  const names = book.map((p) => p.name).filter((name) => ownName.test(name));
  if (new Set(names).size !== names.length) wrong.push(`a page of ours twice: ${names}`);
  const imported = status.startsWith("Imported");
  const written = book.find((p) => p.name === "Brindleway: Ahri" && p.primaryStyleId === 8100);
  if (imported) {
    if (!written?.current) wrong.push(`"${status}" without the page current`);
  } else if (errors.length !== 1) {
    wrong.push(`"${status}" logged as ${JSON.stringify(log)}`);
  }
  const there = new Set(book.map(content));
  for (const before of start) {
    if (there.has(content(before))) continue;
    // The page written replaces one (a failure of the spells after it changes nothing of that).
    if (written && before.name === replaced) continue;
    const told = (text: string | undefined) =>
      text !== undefined &&
      text.includes(`rune page "${before.name}"`) &&
      /deleted|missing/.test(text) &&
      !text.includes("was put back");
    if (imported || !told(status) || !told(errors[0])) {
      wrong.push(`"${before.name}" gone; status "${status}", log ${JSON.stringify(errors)}`);
    }
  }
  return wrong;
}

describe("an import under faults keeps the player's page or says it is gone", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    // The error reports that ERROR lines send go nowhere.
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("")),
    );
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  // Every schedule of the first four requests (the reads, the delete and the create, or what
  // follows a failure of one of them), then generated longer ones through the read-backs, the
  // put-backs and the retry.
  const allOf = (length: number): Kind[][] =>
    length === 0 ? [[]] : allOf(length - 1).flatMap((s) => kinds.map((k) => [...s, k]));

  it.each(books)(
    "$name: every schedule of the first four requests",
    async ({ pages, replaced }) => {
      const found: string[] = [];
      for (const schedule of allOf(4)) {
        for (const wrong of await faultsOf(pages, replaced, schedule))
          found.push(`${schedule}: ${wrong}`);
      }
      expect(found).toEqual([]);
    },
  );

  it.each(books)("$name: generated schedules of up to 24 requests", async ({ pages, replaced }) => {
    await fc.assert(
      fc.asyncProperty(fc.array(fc.constantFrom(...kinds), { maxLength: 24 }), async (schedule) => {
        expect(await faultsOf(pages, replaced, schedule)).toEqual([]);
      }),
      { seed: 59, numRuns: 400 },
    );
  });

  it.each([
    {
      name: "every create refused for want of a delegate while reads work: no retry over it",
      start: books[0].pages,
      answers: ((method) => (method === "POST" ? "delegate" : "ok")) as Answers,
      status:
        "Import failed: League isn't accepting rune pages right now. Try again in a few seconds. " +
        'Your rune page "Ranked" was deleted and could not be put back.',
      logged: "was deleted and could not be put back.",
      pages: ["Aram 8300/8400", "Fun 8200/8400"],
      // The reads, the delete, the create, then five read-backs, each but the last followed by
      // a put-back, and the last put-back: one attempt only.
      requests: 2 + 1 + 1 + 5 + 5,
    },
    {
      name: "a delete of ours that never went out, the client then away: nothing put back",
      start: books[1].pages,
      answers: ((_method, asked) => (asked < 2 ? "ok" : "away")) as Answers,
      status: "Import failed: League client not running",
      logged: "failed: League client not running",
      pages: ["Brindleway: Ahri 8200/8400", "Ranked 8000/8400"],
      requests: 3,
    },
  ])("$name", async ({ start, answers, status, logged, pages, requests }) => {
    const { book, log } = leagueClient(start, answers);
    const statuses: string[] = [];
    const target = { state, championId: 103, championName: "Ahri", map: 11, detail: null };
    const done = client.ops.importRuneOption(option, { ...target, data: {} as StaticData }, (s) =>
      statuses.push(s),
    );
    await vi.runAllTimersAsync();
    await done;
    expect(statuses.at(-1)).toBe(status);
    expect(book.map(content).sort()).toEqual(pages);
    const errors = log.filter((line) => line.startsWith("ERROR"));
    expect(errors).toHaveLength(1);
    expect(errors[0]).toContain(logged);
    const sent = client.invoke.mock.calls.filter(([command]) => command === "lcu_request");
    expect(sent).toHaveLength(requests);
  });
});
