// The Settings tab: one table of groups and their rows, each row bound to one setting, drawn by
// one component.
import type { ComponentChildren, ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import {
  defaultLaneAlignment,
  laneAlignmentRanges,
  laneAlignmentSetting,
  saveLaneAlignment,
} from "../shared/game/alignment";
import { getStartWithWindows, setStartWithWindows } from "../shared/host/appHost";
import { formatFixed } from "../shared/ui/numberFormats";
import { appCommands, callApp } from "../shared/host/commands";
import {
  defaultOverlayLayout,
  overlayLayoutRanges,
  overlayLayoutSetting,
  overlayPreviewSetting,
  overlayToggleSettings,
  setOverlayLayout,
  type OverlayFeature,
} from "../shared/game/overlayLayout";
import { getLogPath, writeLog } from "../shared/host/pageLog";
import { appVersion } from "../shared/host/deployment";
import { spikeAlertsSetting } from "../shared/settings/sharedSettings";
import {
  useStored,
  useStoredSetting,
  writeStored,
  type HeldSetting,
  type StoredSetting,
} from "../shared/settings/storedSettings";
import {
  disclaimerText,
  Group,
  LargeTitle,
  Row,
  Segmented,
  Switch,
  type SegmentOption,
} from "../shared/ui/blocks";
import { FullscreenBanner } from "./frame";
import { platformTexts } from "./platformTexts";
import { rootSettings } from "./rootSettings";
import { CheckForUpdatesButton } from "./updates";
import "./settings.css";

/** What the tab's conditions and changing details read. */
export interface TabState {
  /** Whether the lane chips are on, which the scoreboard's alignment is for. */
  lanes: boolean;
  /** Where the host writes its log, once it has said so. */
  logPath: string | null;
}

/** A stored record's field that a row changes, each change saving the record whole. */
interface RecordField {
  record: StoredSetting<Record<string, unknown>>;
  field: string;
}

/** A row's control and the setting it changes. */
export type SettingsControl =
  /** A switch over a flag the root holds. */
  | { kind: "heldSwitch"; setting: HeldSetting<boolean> }
  /** A switch over an "on"/"off" text the root holds. */
  | { kind: "textSwitch"; setting: HeldSetting<string> }
  /** A switch over a stored flag that every page follows. */
  | { kind: "storedSwitch"; setting: StoredSetting<boolean> }
  /** A switch over one of the overlays' features. */
  | { kind: "overlayToggle"; feature: OverlayFeature }
  /** A segmented choice over a text the root holds. */
  | { kind: "choice"; setting: HeldSetting<string>; options: readonly SegmentOption<string>[] }
  | { kind: "button"; label: string; press: () => void }
  /** A slider over a length in tenths of a percent of the screen's height, within the range the
   * stored record holds it to; the row's detail shows the length. */
  | ({ kind: "slider"; range: readonly [min: number, max: number] } & RecordField)
  /** A switch over a flag of a stored record. */
  | ({ kind: "recordSwitch" } & RecordField)
  /** A control with state of its own. */
  | { kind: "own"; Control: ComponentType }
  /** Text only. */
  | { kind: "text" };

export interface SettingsRow {
  title: string;
  detail?: string | ((tab: TabState) => ComponentChildren);
  /** The control's accessible name, where it is not the title. */
  label?: string;
  when?: (tab: TabState) => boolean;
  control: SettingsControl;
}

export interface SettingsGroup {
  header: string;
  footer?: string;
  /** Puts the group's record back to its defaults, from a link after the footer. */
  reset?: () => void;
  when?: (tab: TabState) => boolean;
  rows: readonly SettingsRow[];
}

type FieldOf<T, V> = { [K in keyof T]: T[K] extends V ? K : never }[keyof T];

/** The rows over one stored record's fields: a slider per length, a switch per flag. */
function recordRows<T extends object>(
  setting: StoredSetting<T>,
  ranges: { readonly [K in FieldOf<T, number>]: readonly [min: number, max: number] },
) {
  const record = setting as unknown as StoredSetting<Record<string, unknown>>;
  return {
    slider: (field: FieldOf<T, number>, title: string): SettingsRow => ({
      title,
      control: { kind: "slider", record, field: String(field), range: ranges[field] },
    }),
    flag: (field: FieldOf<T, boolean>, title: string, detail?: string): SettingsRow => ({
      title,
      detail,
      control: { kind: "recordSwitch", record, field: String(field) },
    }),
  };
}

const lane = recordRows(laneAlignmentSetting, laneAlignmentRanges);
const overlay = recordRows(overlayLayoutSetting, overlayLayoutRanges);

const itemsModeOptions = [
  { value: "tab", label: "Hold Tab" },
  { value: "always", label: "Always" },
  { value: "off", label: "Off" },
] as const;

/** The start-at-login switch: shown at once, set back to the real state when a change fails. */
function StartAtLoginSwitch() {
  const [on, setOn] = useState(false);
  useEffect(() => void getStartWithWindows().then(setOn), []);
  const change = (next: boolean) => {
    setOn(next);
    setStartWithWindows(next).catch(async (failure: unknown) => {
      writeLog("ERROR", `${platformTexts.startAtLoginFailed}${String(failure)}`);
      setOn(await getStartWithWindows());
    });
  };
  return <Switch checked={on} label={platformTexts.startAtLogin} onChange={change} />;
}

const resetPanel = () => void callApp(appCommands.resetOverlayPosition).catch(() => undefined);

/** The tab's groups and rows, in their order. */
export const settingsTable: readonly SettingsGroup[] = [
  {
    header: "Startup",
    footer: `Brindleway can only open when League starts while it's running, so it waits ${platformTexts.trayPlace}.`,
    rows: [
      {
        title: platformTexts.startAtLogin,
        detail: "Starts quietly in the tray when you sign in",
        control: { kind: "own", Control: StartAtLoginSwitch },
      },
      {
        title: "Open when League starts",
        detail: "Brings up Brindleway as soon as the League client opens",
        control: { kind: "textSwitch", setting: rootSettings.openOnLeague },
      },
      {
        title: "Keep running in the tray when closed",
        detail: "Off: closing the window quits Brindleway",
        label: "Keep running in the tray",
        control: { kind: "textSwitch", setting: rootSettings.trayOnClose },
      },
    ],
  },
  {
    header: "Queue",
    rows: [
      {
        title: "Auto-accept matches",
        detail: "Accepts the match found pop-up for you",
        control: { kind: "textSwitch", setting: rootSettings.autoAccept },
      },
    ],
  },
  {
    header: "In-game overlays",
    footer: "Ctrl+Shift+S hides or shows every overlay during a game.",
    rows: [
      {
        title: "Build panel",
        detail: "Next items, matchup and one-trick builds",
        control: { kind: "choice", setting: rootSettings.itemsMode, options: itemsModeOptions },
      },
      {
        title: "Build panel position",
        detail: "Hold Tab in game and drag the panel's top bar to move it",
        control: { kind: "button", label: "Reset", press: resetPanel },
      },
      {
        title: "Enemy item and level alerts",
        detail:
          "On the build panel when an enemy finishes a big item or your lane opponent hits level 6, 11 or 16",
        control: { kind: "storedSwitch", setting: spikeAlertsSetting },
      },
      {
        title: "Lane gold & CS on the scoreboard",
        detail: "Inside League's Tab scoreboard",
        label: "Lane gold and CS",
        control: { kind: "textSwitch", setting: rootSettings.lanes },
      },
      {
        title: "Loading screen scouting",
        detail: "Your lane opponent's and the enemy jungler's habits",
        control: { kind: "textSwitch", setting: rootSettings.scout },
      },
    ],
  },
  {
    header: "Minimap overlay",
    footer:
      "Drawn over League's minimap, Summoner's Rift only. Everything is automatic and uses only what every player can see.",
    rows: [
      {
        title: "Jungle camp timers",
        detail: "Countdowns to each camp's first spawn and Scuttle Crab",
        control: { kind: "overlayToggle", feature: "jungleTimers" },
      },
      {
        title: "Jungle path",
        detail: "When you jungle: the most common first clear for your champion",
        control: { kind: "overlayToggle", feature: "junglePath" },
      },
      {
        title: "Inhibitor timers",
        detail: "Time until each destroyed inhibitor respawns",
        control: { kind: "overlayToggle", feature: "inhibTimers" },
      },
    ],
  },
  {
    header: "HUD strip",
    footer: "Just above your abilities.",
    rows: [
      {
        title: "Skill level-up prompt",
        detail: "Which ability to put your skill point in",
        control: { kind: "overlayToggle", feature: "skillPrompt" },
      },
      {
        title: "Real-time stats",
        detail: "Your CS, vision, takedowns and deaths per minute vs your champion's average",
        control: { kind: "overlayToggle", feature: "liveStats" },
      },
    ],
  },
  {
    header: "Scoreboard alignment",
    footer:
      "Open a Practice Tool game in Borderless, turn on the preview, hold Tab and move the sliders " +
      "until each chip sits in the gap of its row.",
    reset: () => saveLaneAlignment({ ...defaultLaneAlignment }),
    when: (tab) => tab.lanes,
    rows: [
      {
        title: "Alignment preview",
        detail: "Sample numbers, no Tab needed",
        control: { kind: "heldSwitch", setting: rootSettings.lanesPreview },
      },
      lane.slider("totalsTop", "Team gold"),
      lane.slider("rowsTop", "First lane row"),
      lane.slider("rowGap", "Row spacing"),
      lane.flag("swap", "Red team on the left"),
    ],
  },
  {
    header: "Minimap & HUD alignment",
    footer:
      "Open a Practice Tool game in Borderless, turn on the preview and move the sliders until the " +
      "sample timers sit on the jungle camps and the strip sits just above your abilities.",
    reset: () => setOverlayLayout({ ...defaultOverlayLayout }),
    rows: [
      {
        title: "Alignment preview",
        detail: "Sample timers and stats, no game needed",
        label: "Minimap alignment preview",
        control: { kind: "storedSwitch", setting: overlayPreviewSetting },
      },
      overlay.slider("mapSize", "Minimap size"),
      overlay.slider("mapSide", "Minimap distance from the side"),
      overlay.slider("mapBottom", "Minimap distance from the bottom"),
      overlay.flag("mapLeft", "Minimap on the left", "Matches League's Flip Minimap setting"),
      overlay.slider("hudBottom", "HUD strip height"),
    ],
  },
  {
    header: "About",
    footer: disclaimerText,
    rows: [
      {
        title: "Version",
        detail: `Brindleway ${appVersion}`,
        control: { kind: "own", Control: CheckForUpdatesButton },
      },
      {
        title: "Log file",
        detail: (tab) => <span class="selectable">{tab.logPath}</span>,
        when: (tab) => Boolean(tab.logPath),
        control: { kind: "text" },
      },
    ],
  },
];

function HeldSwitch(props: { setting: HeldSetting<boolean>; label: string }) {
  const [on, set] = useStoredSetting(props.setting);
  return <Switch checked={on} label={props.label} onChange={set} />;
}

function TextSwitch(props: { setting: HeldSetting<string>; label: string }) {
  const [value, set] = useStoredSetting(props.setting);
  return (
    <Switch
      checked={value === "on"}
      label={props.label}
      onChange={(on) => set(on ? "on" : "off")}
    />
  );
}

function StoredSwitch(props: { setting: StoredSetting<boolean>; label: string }) {
  const on = useStored(props.setting);
  return (
    <Switch
      checked={on}
      label={props.label}
      onChange={(next) => writeStored(props.setting, next)}
    />
  );
}

function Choice(props: {
  setting: HeldSetting<string>;
  options: readonly SegmentOption<string>[];
}) {
  const [value, set] = useStoredSetting(props.setting);
  return <Segmented value={value} options={props.options} onChange={set} />;
}

/** A row over a field of a stored record: its slider or switch, and for a length its value. */
function RecordFieldRow(props: {
  row: SettingsRow;
  detail: ComponentChildren;
  control: RecordField & SettingsControl;
}) {
  const { row, control } = props;
  const record = useStored(control.record);
  const save = (value: unknown) =>
    writeStored(control.record, { ...record, [control.field]: value });
  const label = row.label ?? row.title;
  if (control.kind !== "slider") {
    return (
      <Row title={row.title} detail={props.detail}>
        <Switch checked={record[control.field] as boolean} label={label} onChange={save} />
      </Row>
    );
  }
  const value = record[control.field] as number;
  const [min, max] = control.range;
  return (
    <Row title={row.title} detail={`${formatFixed(value, 1)}% of screen height`}>
      <input
        type="range"
        class="slider"
        aria-label={label}
        min={min}
        max={max}
        step={0.1}
        value={value}
        onInput={(event) => save(Number(event.currentTarget.value))}
      />
    </Row>
  );
}

/** The controls that sit beside a row's text without changing it. */
type AccessoryControl = Exclude<SettingsControl, RecordField | { kind: "text" }>;

function RowControl(props: { control: AccessoryControl; label: string }) {
  const { control, label } = props;
  switch (control.kind) {
    case "heldSwitch":
      return <HeldSwitch setting={control.setting} label={label} />;
    case "textSwitch":
      return <TextSwitch setting={control.setting} label={label} />;
    case "storedSwitch":
      return <StoredSwitch setting={control.setting} label={label} />;
    case "overlayToggle":
      return <StoredSwitch setting={overlayToggleSettings[control.feature]} label={label} />;
    case "choice":
      return <Choice setting={control.setting} options={control.options} />;
    case "button":
      return (
        <button type="button" class="small-button" onClick={control.press}>
          {control.label}
        </button>
      );
    case "own":
      return <control.Control />;
  }
}

function SettingsRowView(props: { row: SettingsRow; tab: TabState }) {
  const { row, tab } = props;
  const { control } = row;
  const detail = typeof row.detail === "function" ? row.detail(tab) : row.detail;
  if (control.kind === "slider" || control.kind === "recordSwitch") {
    return <RecordFieldRow row={row} detail={detail} control={control} />;
  }
  return (
    <Row title={row.title} detail={detail}>
      {control.kind !== "text" && <RowControl control={control} label={row.label ?? row.title} />}
    </Row>
  );
}

/** One group of the table, its rows whose conditions hold. */
export function SettingsGroupView(props: { group: SettingsGroup; tab: TabState }) {
  const { group, tab } = props;
  const footer = group.reset ? (
    <>
      {group.footer}{" "}
      <button type="button" class="link" onClick={group.reset}>
        Reset to defaults
      </button>
    </>
  ) : (
    group.footer
  );
  return (
    <Group header={group.header} footer={footer}>
      {group.rows
        .filter((row) => row.when?.(tab) ?? true)
        .map((row) => (
          <SettingsRowView key={row.title} row={row} tab={tab} />
        ))}
    </Group>
  );
}

export function SettingsTab(props: { phase: string | null }) {
  const [lanes] = useStoredSetting(rootSettings.lanes);
  const [logPath, setLogPath] = useState<string | null>(null);
  useEffect(() => void getLogPath().then(setLogPath), []);
  const tab: TabState = { lanes: lanes === "on", logPath };
  return (
    <>
      <LargeTitle title="Settings" />
      <FullscreenBanner phase={props.phase} />
      {settingsTable
        .filter((group) => group.when?.(tab) ?? true)
        .map((group) => (
          <SettingsGroupView key={group.header} group={group} tab={tab} />
        ))}
    </>
  );
}
