// The host's commands by the names the native side gives them, and the wrappers every page calls
// the host through: the program's own commands, event subscriptions, the current window, start
// at login, the updater and restart. Pages never name a command in a string of their own.

import { currentLabel, invoke, listen as receive, type Unlisten } from "./host";

export type { Unlisten };

/** The program's own commands, as its dispatcher names them. */
export const appCommands = {
  logPath: "log_path",
  writeLog: "write_log",
  lcuRequest: "lcu_request",
  dragOverlay: "drag_overlay",
  liveGameData: "live_game_data",
  setShellPrefs: "set_shell_prefs",
  setOverlayState: "set_overlay_state",
  resetOverlayPosition: "reset_overlay_position",
  /** Riot's static data, loaded once by the host for every page and held. */
  staticData: "static_data",
} as const;

/** The desktop shell's own commands, "plugin:<family>|<command>". */
export const shellCommands = {
  window: {
    setSize: "plugin:window|set_size",
    minimize: "plugin:window|minimize",
    toggleMaximize: "plugin:window|toggle_maximize",
    isMaximized: "plugin:window|is_maximized",
    close: "plugin:window|close",
    startDragging: "plugin:window|start_dragging",
    scaleFactor: "plugin:window|scale_factor",
    innerSize: "plugin:window|inner_size",
    outerSize: "plugin:window|outer_size",
    currentMonitor: "plugin:window|current_monitor",
    primaryMonitor: "plugin:window|primary_monitor",
  },
  event: { listen: "plugin:event|listen", unlisten: "plugin:event|unlisten" },
  autostart: {
    isEnabled: "plugin:autostart|is_enabled",
    enable: "plugin:autostart|enable",
    disable: "plugin:autostart|disable",
  },
  updater: {
    check: "plugin:updater|check",
    downloadAndInstall: "plugin:updater|download_and_install",
  },
  process: { restart: "plugin:process|restart" },
} as const;

/** The events the host sends to the pages. */
export const hostEvents = {
  /** Once a second, to the main window. */
  heartbeat: "heartbeat",
  /** To the build panel when the player bought an item. */
  purchase: "purchase",
  /** To an overlay when it was just shown. */
  overlayShown: "overlay-shown",
  /** The download's progress while an update installs. */
  updateProgress: "updater://progress",
} as const;

export type AppCommand = (typeof appCommands)[keyof typeof appCommands];

/**
 * The program's reads whose answer is the same whichever window asks: pages that ask for one at
 * the same moment share one call (the game's snapshot, which the program caches for all).
 */
const sharedReads: ReadonlySet<AppCommand> = new Set([appCommands.liveGameData]);

/** Calls one of the program's own commands; rejects with the host's error text. */
export function callApp<T>(command: AppCommand, args?: Record<string, unknown>): Promise<T> {
  if (sharedReads.has(command)) return invoke<T>(command, args ?? {}, { shared: true });
  return args === undefined ? invoke<T>(command) : invoke<T>(command, args);
}

// ----- events ------------------------------------------------------------------------------------

type Handler = (payload: unknown) => void;
const handlers = new Map<string, { set: Set<Handler>; stop: Unlisten }>();

/**
 * Listens for an event, whichever window it was addressed to. Each handler subscribes the window
 * with the host; the window is unsubscribed when the last handler of the name stops. A refused
 * subscription leaves no handler behind.
 */
export async function listen(event: string, handler: Handler): Promise<Unlisten> {
  let entry = handlers.get(event);
  if (!entry) {
    const set = new Set<Handler>();
    const stop = receive(event, (payload) => {
      for (const each of [...set]) each(payload);
    });
    handlers.set(event, (entry = { set, stop }));
  }
  const { set } = entry;
  // Each subscription is an entry of its own, so each removal takes away exactly one.
  const wrapped: Handler = (payload) => handler(payload);
  set.add(wrapped);
  const remove = () => {
    if (!set.delete(wrapped) || set.size !== 0) return false;
    entry.stop();
    if (handlers.get(event) === entry) handlers.delete(event);
    return true;
  };
  try {
    await invoke(shellCommands.event.listen, { event });
  } catch (e) {
    remove();
    throw e;
  }
  return () => {
    if (remove()) void invoke(shellCommands.event.unlisten, { event }).catch(() => undefined);
  };
}

// ----- the current window --------------------------------------------------------------------------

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

export function currentWindow(): HostWindow {
  const label = currentLabel();
  const call = <T>(command: string, args: Record<string, unknown> = {}) =>
    invoke<T>(command, { label, ...args });
  const w = shellCommands.window;
  return {
    label,
    setSize: (width, height) => call(w.setSize, { value: { type: "Logical", width, height } }),
    minimize: () => call(w.minimize),
    toggleMaximize: () => call(w.toggleMaximize),
    isMaximized: () => call(w.isMaximized),
    close: () => call(w.close),
    startDragging: () => call(w.startDragging),
    scaleFactor: () => call(w.scaleFactor),
    innerSize: () => call(w.innerSize),
    currentMonitor: () => call(w.currentMonitor),
    primaryMonitor: () => call(w.primaryMonitor),
  };
}

// ----- start at login, the updater, restart ------------------------------------------------------

export const autostart = {
  isEnabled: () => invoke<boolean>(shellCommands.autostart.isEnabled),
  enable: () => invoke<void>(shellCommands.autostart.enable),
  disable: () => invoke<void>(shellCommands.autostart.disable),
};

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

/** Asks the update endpoints; null when no newer version is offered. */
export async function checkUpdate(timeoutMs?: number): Promise<Update | null> {
  const info = await invoke<UpdateInfo | null>(shellCommands.updater.check, {
    timeout: timeoutMs,
  });
  if (!info) return null;
  return {
    ...info,
    async downloadAndInstall(onEvent) {
      const unlisten = onEvent
        ? await listen(hostEvents.updateProgress, (payload) => onEvent(payload as DownloadEvent))
        : undefined;
      try {
        await invoke(shellCommands.updater.downloadAndInstall, { version: info.version });
      } finally {
        unlisten?.();
      }
    },
  };
}

/** Restarts the whole program. */
export function relaunch(): Promise<void> {
  return invoke(shellCommands.process.restart);
}
