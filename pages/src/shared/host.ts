// The pages' only door to the native host: commands, events, the current window and the shell's
// own services (start at login, the updater, restart). Tests replace this module with a fake.
//
// Commands are POSTed to the command channel, ipc://localhost/<command>, with the arguments as a
// JSON body. The host answers 200 with the JSON result, or another status with the error text as
// a JSON string. Events arrive through window.__bwHost.dispatch(name, payload), which the host
// calls in every window.

export type Unlisten = () => void;

export interface Monitor {
  name: string | null;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor: number;
}

export interface HostWindow {
  readonly label: string;
  /** Sets the window's size in logical (CSS) pixels. */
  setSize(width: number, height: number): Promise<void>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  isMaximized(): Promise<boolean>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  scaleFactor(): Promise<number>;
  innerSize(): Promise<{ width: number; height: number }>;
  currentMonitor(): Promise<Monitor | null>;
  primaryMonitor(): Promise<Monitor | null>;
}

/** What the host's update check offers. */
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes: string;
  date: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface Update extends UpdateInfo {
  /** Downloads the package, verifies its signature and installs it. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

const CHANNEL = "ipc://localhost/";

/** Calls a command of the host; rejects with the host's error text. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  let response: Response;
  try {
    response = await fetch(CHANNEL + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
  } catch (e) {
    throw `the host did not answer ${command}: ${String(e)}`;
  }
  const text = await response.text();
  let value: unknown = null;
  if (text.trim() !== "") {
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
  }
  if (!response.ok) throw typeof value === "string" ? value : JSON.stringify(value);
  return value as T;
}

type Handler = (payload: unknown) => void;
const handlers = new Map<string, Set<Handler>>();

declare global {
  interface Window {
    __bwHost?: { dispatch(name: string, payload: unknown): void };
  }
}

if (typeof window !== "undefined") {
  window.__bwHost = {
    dispatch(name, payload) {
      for (const handler of [...(handlers.get(name) ?? [])]) {
        try {
          handler(payload);
        } catch (e) {
          setTimeout(() => {
            throw e;
          });
        }
      }
    },
  };
}

/** Listens for an event, whichever window it was addressed to. */
export async function listen(event: string, handler: Handler): Promise<Unlisten> {
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler);
  await invoke("plugin:event|listen", { event });
  return () => {
    set!.delete(handler);
    if (set!.size === 0) {
      handlers.delete(event);
      void invoke("plugin:event|unlisten", { event }).catch(() => undefined);
    }
  };
}

const PAGE_LABELS: Record<string, string> = {
  "": "main",
  index: "main",
  overlay: "overlay",
  lanes: "lanes",
  minimap: "minimap",
  hud: "hud",
  scout: "scout",
};

/** The label of the window this page runs in, from the page's own address. */
export function currentLabel(): string {
  const file = location.pathname.split("/").pop() ?? "";
  return PAGE_LABELS[file.replace(/\.html$/, "")] ?? "main";
}

function windowCommand<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(`plugin:window|${command}`, { label: currentLabel(), ...args });
}

export function currentWindow(): HostWindow {
  const label = currentLabel();
  return {
    label,
    setSize: (width, height) =>
      windowCommand("set_size", { value: { type: "Logical", width, height } }),
    minimize: () => windowCommand("minimize"),
    toggleMaximize: () => windowCommand("toggle_maximize"),
    isMaximized: () => windowCommand("is_maximized"),
    close: () => windowCommand("close"),
    startDragging: () => windowCommand("start_dragging"),
    scaleFactor: () => windowCommand("scale_factor"),
    innerSize: () => windowCommand("inner_size"),
    currentMonitor: () => windowCommand("current_monitor"),
    primaryMonitor: () => windowCommand("primary_monitor"),
  };
}

export const autostart = {
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
  enable: () => invoke<void>("plugin:autostart|enable"),
  disable: () => invoke<void>("plugin:autostart|disable"),
};

/** Asks the update endpoints; null when no newer version is offered. */
export async function checkUpdate(timeoutMs?: number): Promise<Update | null> {
  const info = await invoke<UpdateInfo | null>("plugin:updater|check", { timeout: timeoutMs });
  if (!info) return null;
  return {
    ...info,
    async downloadAndInstall(onEvent) {
      const progressEvent = "updater://progress";
      const unlisten = onEvent
        ? await listen(progressEvent, (payload) => onEvent(payload as DownloadEvent))
        : undefined;
      try {
        await invoke("plugin:updater|download_and_install", { version: info.version });
      } finally {
        unlisten?.();
      }
    },
  };
}

/** Restarts the whole program. */
export function relaunch(): Promise<void> {
  return invoke("plugin:process|restart");
}
