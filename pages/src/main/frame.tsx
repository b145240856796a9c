// The main window's own frame: the title bar that moves the window and carries its buttons and
// the client status, the side navigation with the tabs, and the Fullscreen banner.
import type { ComponentChildren, JSX } from "preact";
import { useState } from "preact/hooks";
import { getWindowMode, setBorderless, type WindowMode } from "../shared/client/clientGameSettings";
import { currentWindow } from "../shared/host/commands";
import { failureMessage, writeLog } from "../shared/host/pageLog";
import { usePoll } from "../shared/ui/usePoll";
import { Icon } from "../shared/ui/blocks";
import type { IconName } from "../shared/ui/icons";

export type TabId = "home" | "game" | "tiers" | "patch" | "help" | "settings";

export interface TabEntry {
  id: TabId;
  label: string;
  icon: IconName;
}

export const mainTabs: readonly TabEntry[] = [
  { id: "home", label: "Home", icon: "home" },
  { id: "game", label: "Game", icon: "game" },
  { id: "tiers", label: "Tier list", icon: "tiers" },
  { id: "patch", label: "Patch notes", icon: "patch" },
];

export const footTabs: readonly TabEntry[] = [
  { id: "help", label: "Help", icon: "help" },
  { id: "settings", label: "Settings", icon: "settings" },
];

export const windowModeIntervalMs = 30_000;

// Window operations answer nothing the frame needs; a failure leaves the window as it was.
const ignore = (operation: Promise<unknown>) => void operation.catch(() => undefined);

/** Drag-region handlers: only a press or double-click on the region itself, not its children. */
const dragRegion = {
  onMouseDown(event: JSX.TargetedMouseEvent<HTMLElement>) {
    if (event.button === 0 && event.target === event.currentTarget && event.detail < 2) {
      ignore(currentWindow().startDragging());
    }
  },
  onDblClick(event: JSX.TargetedMouseEvent<HTMLElement>) {
    if (event.target === event.currentTarget) ignore(currentWindow().toggleMaximize());
  },
};

export function TitleBar(props: { status: string; live: boolean }) {
  const win = () => currentWindow();
  return (
    <header class="titlebar" {...dragRegion}>
      <div class="titlebar-brand" {...dragRegion}>
        <span class="titlebar-logo" aria-hidden="true" />
        Brindleway
      </div>
      <div class={props.live ? "titlebar-status live" : "titlebar-status"} {...dragRegion}>
        <span class="dot" />
        {props.status}
      </div>
      <div class="titlebar-buttons">
        <button type="button" aria-label="Minimize" onClick={() => ignore(win().minimize())}>
          <Icon name="minimize" size={14} stroke />
        </button>
        <button type="button" aria-label="Maximize" onClick={() => ignore(win().toggleMaximize())}>
          <Icon name="maximize" size={12} stroke />
        </button>
        <button
          type="button"
          class="close"
          aria-label="Close"
          onClick={() => ignore(win().close())}
        >
          <Icon name="close" size={14} stroke />
        </button>
      </div>
    </header>
  );
}

function SideItem(props: {
  entry: TabEntry;
  tab: TabId;
  setTab: (tab: TabId) => void;
  badge: boolean;
}) {
  const { entry } = props;
  const selected = entry.id === props.tab;
  const badge = entry.id === "game" && props.badge;
  return (
    <button
      type="button"
      role="tab"
      aria-selected={selected}
      class={selected ? "side-item active" : "side-item"}
      title={entry.label}
      onClick={() => props.setTab(entry.id)}
    >
      <span class="side-icon">
        <Icon name={entry.icon} size={20} />
        {badge && <span class="side-badge" />}
      </span>
      <span class="side-label">{entry.label}</span>
      {badge && <span class="side-live">LIVE</span>}
    </button>
  );
}

export function Sidebar(props: {
  tab: TabId;
  setTab: (tab: TabId) => void;
  gameBadge: boolean;
  search: ComponentChildren;
}) {
  const item = (entry: TabEntry) => (
    <SideItem
      key={entry.id}
      entry={entry}
      tab={props.tab}
      setTab={props.setTab}
      badge={props.gameBadge}
    />
  );
  return (
    <nav class="sidebar" role="tablist" aria-label="Sections">
      {props.search}
      <div class="side-group">{mainTabs.map(item)}</div>
      <div class="side-group side-foot">{footTabs.map(item)}</div>
    </nav>
  );
}

export function FullscreenBanner(props: { phase: string | null }) {
  const [mode, setMode] = useState<WindowMode | null>(null);
  const [error, setError] = useState("");
  usePoll(
    async () => {
      if (props.phase === null) return setMode(null);
      setMode(await getWindowMode().catch(() => null));
    },
    windowModeIntervalMs,
    [props.phase],
  );
  const switchToBorderless = async () => {
    try {
      await setBorderless();
    } catch (failure) {
      setError(`Couldn't change the setting: ${failureMessage(failure)}`);
      writeLog("ERROR", `Switching to Borderless failed: ${String(failure)}`);
      return;
    }
    writeLog("INFO", "Switched League to Borderless");
    setError("");
    setMode(await getWindowMode().catch(() => "borderless" as const));
  };
  if (mode !== "fullscreen") return null;
  return (
    <section class="banner">
      <div>
        <strong>League is set to Fullscreen</strong>
        <p>
          Overlays can't show over exclusive Fullscreen. Borderless looks the same on one monitor.
          {props.phase === "InProgress" && " Applies from your next game."}
        </p>
        {error !== "" && <p class="status error">{error}</p>}
      </div>
      <button type="button" class="pill-button" onClick={() => void switchToBorderless()}>
        Switch to Borderless
      </button>
    </section>
  );
}
