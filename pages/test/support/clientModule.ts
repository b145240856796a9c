// A fresh copy of a League client module for each test (a cache lives as long as its module),
// over the mocked door of the host: the test file mocks "src/shared/host/host" with an `invoke` mock.
import { afterEach, beforeEach, vi, type Mock } from "vitest";
import type { ChampSelectState } from "../../src/shared/client/clientChampSelect";
import { readGameMode } from "../../src/shared/game/gameMode";
import type { RuneOption } from "../../src/shared/client/clientRunes";
import { lcuRoutes, type RouteAnswer } from "./lcuRoutes";

export function freshClientModule<T>(load: () => Promise<T>) {
  const client = {
    ops: undefined as unknown as T,
    invoke: undefined as unknown as Mock,
    /** Answers the client's requests from `routes`; gives what was sent. */
    route(routes: Record<string, RouteAnswer>) {
      const fake = lcuRoutes(routes);
      client.invoke.mockImplementation(fake.invoke);
      return fake;
    },
  };
  beforeEach(async () => {
    vi.resetModules();
    client.invoke = vi.mocked((await import("../../src/shared/host/host")).invoke) as Mock;
    client.ops = await load();
  });
  afterEach(() => vi.restoreAllMocks());
  return client;
}

/** A rune page as a fake client keeps it (`/lol-perks/v1/pages`): every field the client sends. */
export interface ClientRunePage {
  id: number;
  name: string;
  primaryStyleId: number;
  subStyleId: number;
  selectedPerkIds: number[];
  current: boolean;
  isEditable: boolean;
  isDeletable: boolean;
}

/** The promise's outcome, so that timers can run before it is looked at. */
export const settled = (promise: Promise<unknown>) =>
  promise.then(
    () => ({ ok: true as const }),
    (error: unknown) => ({ ok: false as const, error }),
  );

export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

export const champSelectState = (patch: Partial<ChampSelectState> = {}): ChampSelectState => ({
  championId: 103,
  locked: true,
  position: "middle",
  mapId: 11,
  mode: readGameMode({ queueId: 420, gameMode: "CLASSIC", mapId: 11 }),
  spell1Id: 4,
  spell2Id: 14,
  enemies: [],
  unavailable: [],
  bench: [],
  ...patch,
});

export const runeOption: RuneOption = {
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5011],
  spellIds: [],
  position: "",
};
