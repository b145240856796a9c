// Helpers for the main window's tab tests: a small static data set, mounting, settling and
// serving statistics answers through a stand-in fetch.
import { type ComponentChild, render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, vi } from "vitest";
import type { ChampionData, StaticData } from "../../src/shared/staticData/staticData";
import { type FetchAnswer, fetchRoutes } from "./fetchRoutes";

const champion = (key: number, id: string, name: string) =>
  [key, { id, key: String(key), name } as ChampionData] as const;

/** Ahri (103), Zed (238) and Lux (99); other keys are unknown. */
export function tabData(): StaticData {
  return {
    version: "15.22.1",
    items: {},
    champions: {},
    championsByKey: new Map([
      champion(103, "Ahri", "Ahri"),
      champion(238, "Zed", "Zed"),
      champion(99, "Lux", "Lux"),
    ]),
    runeStyles: [],
    runes: new Map(),
    spells: new Map(),
  };
}

export interface Mounted {
  root: HTMLElement;
  unmount(): void;
}

export function mount(node: ComponentChild): Mounted {
  const root = document.createElement("div");
  document.body.append(root);
  act(() => render(node, root));
  return {
    root,
    unmount() {
      act(() => render(null, root));
      root.remove();
    },
  };
}

/** Lets pending answers arrive and the page re-render. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 3; i++) {
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
  }
}

export async function click(element: Element | null | undefined): Promise<void> {
  if (!element) throw new Error("nothing to click");
  act(() => (element as HTMLElement).click());
  await settle();
}

/** The button of a segmented control with the given label. */
export function segment(root: HTMLElement, label: string): HTMLElement | undefined {
  return [...root.querySelectorAll<HTMLElement>(".segmented button")].find(
    (b) => b.textContent === label,
  );
}

/** Serves statistics paths (below the given base) with a stand-in fetch. */
export function serveStats(base: string, routes: Record<string, FetchAnswer>) {
  const table = Object.fromEntries(Object.entries(routes).map(([p, a]) => [base + p, a]));
  const fake = fetchRoutes(table);
  vi.stubGlobal("fetch", vi.fn(fake.fetch));
  return { paths: () => fake.urls.map((u) => u.slice(base.length)) };
}

export function deferredAnswer() {
  let resolve!: (body: unknown) => void;
  const answer: FetchAnswer = () =>
    new Promise<Response>((r) => {
      resolve = (body) => r(new Response(JSON.stringify(body), { status: 200 }));
    });
  return { answer, resolve: (body: unknown) => resolve(body) };
}

/**
 * Keeps the tests of a file apart: each runs on a fake Date an hour past the one before (from
 * `start`), beyond the statistics cache's lifetime, so no answer carries over; after each, the
 * page it mounted is unmounted and the stand-in fetch removed.
 */
export function eachTestApart(start: number) {
  let hour = 0;
  let page: Mounted | undefined;
  const unmount = () => {
    page?.unmount();
    page = undefined;
  };
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(start + ++hour * 3_600_000);
  });
  afterEach(() => {
    unmount();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
  return {
    /** Mounts the test's page in place of the one it mounted before. */
    mount(node: ComponentChild): Mounted {
      unmount();
      page = mount(node);
      return page;
    },
    unmount,
  };
}
