// A stand-in for src/shared/host/host.ts with the same exports (`invoke`, `listen`, `currentLabel`),
// for Vitest and for the e2e build; the wrappers of src/shared/host/commands.ts run on it unchanged.
// Commands are answered from a route table: `lcu_request` by method and path, `live_game_data`
// from a script of answers, `static_data` from the CDN through the page's fetch as the host loads
// it, any other command by name. Every call is recorded, window operations
// also as window calls, and `emit` delivers an event to the page's receivers of it.
//
// Vitest:  vi.mock("../src/shared/host/host", () => import("./fakeHost"));  then drive `fake`.
// e2e:     the "e2e" Vite mode builds the pages with this module in place of host.ts; the page
//          exposes the same object as window.__bwFake.

import type { DownloadEvent, Monitor, UpdateInfo } from "../src/shared/host/commands";
import {
  addReceiver,
  clearReceivers,
  labelOfPath,
  receiversOf,
  type Receiver,
} from "../src/shared/host/hostPage";
import type { Unlisten } from "../src/shared/host/host";
import { cdnOrigin } from "../src/shared/host/deployment";

/** Answers one call: returns (or resolves to) the result, or throws (rejects) the error. */
export type Handler = (args: Record<string, unknown>) => unknown;

/** A handler, or the value to answer every call with. */
export type Answer = Handler | string | number | boolean | null | object;

/** One scripted `live_game_data` answer. */
export type LiveAnswer = { value: unknown } | { error: string };

export interface Invocation {
  command: string;
  args: Record<string, unknown>;
}

export interface WindowCall {
  label: string;
  op: string;
  args: Record<string, unknown>;
}

const MONITOR: Monitor = {
  name: "fake",
  position: { x: 0, y: 0 },
  size: { width: 1920, height: 1080 },
  scaleFactor: 1,
};

const WINDOW = "plugin:window|";

function labelFromLocation(): string {
  if (typeof location === "undefined") return "main";
  return labelOfPath(location.pathname);
}

const lcuRoutes = new Map<string, Handler>();
const commands = new Map<string, Handler>();
let live: LiveAnswer[] = [];
let label: string | null = null;
let autostartEnabled = false;
let update: UpdateInfo | null = null;
let downloadEvents: DownloadEvent[] = [];

export const fake = {
  /** Every call, in order, window operations included. */
  invocations: [] as Invocation[],
  /** The `plugin:window|...` calls, in order. */
  windowCalls: [] as WindowCall[],

  /** Answers `lcu_request` for one method and path (the path with its query string). */
  route(method: string, path: string, answer: Answer): void {
    lcuRoutes.set(`${method.toUpperCase()} ${path}`, asHandler(answer));
  },
  /** Answers any other command by its name, in place of the fake's default answer. */
  handle(command: string, answer: Answer): void {
    commands.set(command, asHandler(answer));
  },
  /** The answers of the next `live_game_data` calls; the last one repeats. */
  scriptLive(...answers: LiveAnswer[]): void {
    live = [...answers];
  },
  /** Delivers an event to this page, as the host does in every window. */
  emit(event: string, payload: unknown = null): void {
    for (const receive of receiversOf(event)) receive(payload);
  },
  /** How many receivers the page has for the event now (the wrappers keep one per name). */
  listenerCount(event: string): number {
    return receiversOf(event).length;
  },
  /** The window label this page reports; null: taken from the page's address. */
  setLabel(value: string | null): void {
    label = value;
  },
  /** The update that `plugin:updater|check` offers (null: none) and its download events. */
  offerUpdate(info: UpdateInfo | null, events: DownloadEvent[] = []): void {
    update = info;
    downloadEvents = events;
  },
  /** The arguments of every call of one command, in order. */
  calls(command: string): Record<string, unknown>[] {
    return fake.invocations.filter((c) => c.command === command).map((c) => c.args);
  },
  /** Forgets routes, handlers, listeners, scripts and records. */
  reset(): void {
    lcuRoutes.clear();
    commands.clear();
    clearReceivers();
    live = [];
    heldLive = null;
    label = null;
    autostartEnabled = false;
    update = null;
    downloadEvents = [];
    fake.invocations.length = 0;
    fake.windowCalls.length = 0;
  },
};

function answer(command: string, args: Record<string, unknown>): unknown {
  const custom = commands.get(command);
  if (custom) return custom(args);
  if (command === "lcu_request") return answerLcu(args);
  if (command === "live_game_data") return answerLive();
  if (command === "static_data") return answerStaticData();
  if (command.startsWith(WINDOW)) return answerWindow(command.slice(WINDOW.length));
  switch (command) {
    case "plugin:autostart|is_enabled":
      return autostartEnabled;
    case "plugin:autostart|enable":
    case "plugin:autostart|disable":
      autostartEnabled = command === "plugin:autostart|enable";
      return null;
    case "plugin:updater|check":
      return update;
    case "log_path":
      return "/tmp/brindleway-fake/brindleway.log";
    case "plugin:updater|download_and_install":
    case "plugin:event|listen":
    case "plugin:event|unlisten":
    case "plugin:process|restart":
    case "set_shell_prefs":
    case "set_overlay_state":
    case "write_log":
    case "drag_overlay":
    case "reset_overlay_position":
      return null;
  }
  throw `unknown command ${command}`;
}

function answerLcu(args: Record<string, unknown>): unknown {
  const key = `${String(args.method).toUpperCase()} ${String(args.path)}`;
  const handler = lcuRoutes.get(key);
  if (!handler) throw `fake host: no route for ${key}`;
  return handler(args);
}

function answerLive(): unknown {
  const next = live.length > 1 ? live.shift()! : live[0];
  if (!next) throw "No game running";
  if ("error" in next) throw next.error;
  return next.value;
}

/** One CDN file's JSON, failing with the host's texts. */
async function cdnJson(url: string): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw `no reply fetching ${url}: ${String(e)}`;
  }
  if (!response.ok) throw `${response.status} fetching ${url}`;
  try {
    return await response.json();
  } catch (e) {
    throw `unreadable reply fetching ${url}: ${String(e)}`;
  }
}

/** The host's static data: the first listed version's records, from the CDN the page's fetch
 * reaches (a test's routes, or the browser tests' served CDN). */
async function answerStaticData(): Promise<unknown> {
  const versions = await cdnJson(`${cdnOrigin}/api/versions.json`);
  const version = Array.isArray(versions) ? versions[0] : undefined;
  if (typeof version !== "string") throw "unreadable reply fetching versions: no game version";
  const folder = `${cdnOrigin}/cdn/${encodeURIComponent(version)}/data/en_US/`;
  const data = async (file: string) =>
    ((await cdnJson(folder + file)) as { data?: unknown } | null)?.data;
  const [items, champions, spells, runeStyles] = await Promise.all([
    data("item.json"),
    data("champion.json"),
    data("summoner.json"),
    cdnJson(folder + "runesReforged.json"),
  ]);
  return { version, items, champions, runeStyles, spells };
}

function answerWindow(op: string): unknown {
  switch (op) {
    case "is_maximized":
      return false;
    case "scale_factor":
      return 1;
    case "inner_size":
      return { width: 1280, height: 800 };
    case "current_monitor":
    case "primary_monitor":
      return MONITOR;
  }
  return null;
}

function asHandler(answer: unknown): Handler {
  return typeof answer === "function" ? (answer as Handler) : () => answer;
}

export type FakeHost = typeof fake;

declare global {
  interface Window {
    __bwFake?: FakeHost;
  }
}
if (typeof window !== "undefined") window.__bwFake = fake;

let heldLive: { text: string; value: unknown } | null = null;

/**
 * The game's snapshot as the real host hands it over: a copy of the answer, and the very value
 * handed over last time when the answer's JSON is the same, as for every shared read.
 */
function asSharedRead(value: unknown): unknown {
  const text = JSON.stringify(value) ?? "null";
  if (heldLive?.text !== text) heldLive = { text, value: JSON.parse(text) };
  return heldLive.value;
}

/** Calls a command of the fake; rejects with its error text, like the real host. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  fake.invocations.push({ command, args });
  if (command.startsWith(WINDOW)) {
    const { label: windowLabel, ...rest } = args;
    const op = command.slice(WINDOW.length);
    fake.windowCalls.push({ label: String(windowLabel), op, args: rest });
  }
  // The offered update's download reports its progress while the command runs, as the host's does.
  if (command === "plugin:updater|download_and_install") {
    for (const event of downloadEvents) fake.emit("updater://progress", event);
  }
  try {
    const value = await answer(command, args);
    return (command === "live_game_data" ? asSharedRead(value) : value) as T;
  } catch (e) {
    throw typeof e === "string" ? e : e instanceof Error ? e.message : String(e);
  }
}

export function listen(event: string, receive: Receiver): Unlisten {
  return addReceiver(event, receive);
}

export function currentLabel(): string {
  return label ?? labelFromLocation();
}
