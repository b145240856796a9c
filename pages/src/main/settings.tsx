// The Settings tab: grouped switches, choices and sliders, each bound to one setting.
import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";
import {
  defaultLaneAlignment,
  laneAlignmentRanges,
  saveLaneAlignment,
  useLaneAlignment,
  type LaneAlignment,
} from "../shared/game/alignment";
import { getStartWithWindows, setStartWithWindows } from "../shared/host/appHost";
import { appCommands, callApp } from "../shared/host/commands";
import {
  defaultOverlayLayout,
  overlayLayoutRanges,
  setOverlayLayout,
  setOverlayPreview,
  setOverlayToggle,
  useOverlayLayout,
  useOverlayPreview,
  useOverlayToggle,
  type OverlayFeature,
  type OverlayLayout,
} from "../shared/game/overlayLayout";
import { getLogPath, writeLog } from "../shared/host/pageLog";
import { appVersion } from "../shared/host/deployment";
import { setSpikeAlerts, useSpikeAlerts } from "../shared/settings/sharedSettings";
import { useStoredSetting, type HeldSetting } from "../shared/settings/storedSettings";
import { disclaimerText, Group, LargeTitle, Row, Segmented, Switch } from "../shared/ui/blocks";
import { FullscreenBanner } from "./frame";
import { platformTexts } from "./platformTexts";
import { rootSettings } from "./rootSettings";
import { CheckForUpdatesButton } from "./updates";

const itemsModeOptions = [
  { value: "tab", label: "Hold Tab" },
  { value: "always", label: "Always" },
  { value: "off", label: "Off" },
] as const;

/** A switch over a stored "on"/"off" text that the root holds. */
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

export function OverlayToggleRow(props: {
  feature: OverlayFeature;
  title: string;
  detail: string;
}) {
  const on = useOverlayToggle(props.feature);
  return (
    <Row title={props.title} detail={props.detail}>
      <Switch
        checked={on}
        label={props.title}
        onChange={(next) => setOverlayToggle(props.feature, next)}
      />
    </Row>
  );
}

type NumberField<T> = { [K in keyof T]: T[K] extends number ? K : never }[keyof T];

/** A row with a slider over one number field of a stored record. */
function SliderRow<T>(props: {
  title: string;
  record: T;
  field: NumberField<T>;
  /** The stored setting holds its lengths within this range. */
  range: readonly [min: number, max: number];
  save: (record: T) => void;
}) {
  const value = props.record[props.field] as number;
  const [min, max] = props.range;
  return (
    <Row title={props.title} detail={`${value.toFixed(1)}% of screen height`}>
      <input
        type="range"
        class="slider"
        aria-label={props.title}
        min={min}
        max={max}
        step={0.1}
        value={value}
        onInput={(event) =>
          props.save({ ...props.record, [props.field]: Number(event.currentTarget.value) })
        }
      />
    </Row>
  );
}

function alignmentFooter(text: string, reset: () => void): ComponentChildren {
  return (
    <>
      {text}{" "}
      <button type="button" class="link" onClick={reset}>
        Reset to defaults
      </button>
    </>
  );
}

export function ScoreboardAlignmentGroup(props: {
  preview: boolean;
  setPreview: (on: boolean) => void;
}) {
  const alignment = useLaneAlignment();
  const save = (next: LaneAlignment) => saveLaneAlignment(next);
  const footer = alignmentFooter(
    "Open a Practice Tool game in Borderless, turn on the preview, hold Tab and move the sliders " +
      "until each chip sits in the gap of its row.",
    () => saveLaneAlignment({ ...defaultLaneAlignment }),
  );
  return (
    <Group header="Scoreboard alignment" footer={footer}>
      <Row title="Alignment preview" detail="Sample numbers, no Tab needed">
        <Switch checked={props.preview} label="Alignment preview" onChange={props.setPreview} />
      </Row>
      <SliderRow
        title="Team gold"
        record={alignment}
        field="totalsTop"
        range={laneAlignmentRanges.totalsTop}
        save={save}
      />
      <SliderRow
        title="First lane row"
        record={alignment}
        field="rowsTop"
        range={laneAlignmentRanges.rowsTop}
        save={save}
      />
      <SliderRow
        title="Row spacing"
        record={alignment}
        field="rowGap"
        range={laneAlignmentRanges.rowGap}
        save={save}
      />
      <Row title="Red team on the left">
        <Switch
          checked={alignment.swap}
          label="Red team on the left"
          onChange={(swap) => save({ ...alignment, swap })}
        />
      </Row>
    </Group>
  );
}

export function MinimapHudAlignmentGroup() {
  const layout = useOverlayLayout();
  const preview = useOverlayPreview();
  const save = (next: OverlayLayout) => setOverlayLayout(next);
  const footer = alignmentFooter(
    "Open a Practice Tool game in Borderless, turn on the preview and move the sliders until the " +
      "sample timers sit on the jungle camps and the strip sits just above your abilities.",
    () => setOverlayLayout({ ...defaultOverlayLayout }),
  );
  return (
    <Group header="Minimap & HUD alignment" footer={footer}>
      <Row title="Alignment preview" detail="Sample timers and stats, no game needed">
        <Switch checked={preview} label="Minimap alignment preview" onChange={setOverlayPreview} />
      </Row>
      <SliderRow
        title="Minimap size"
        record={layout}
        field="mapSize"
        range={overlayLayoutRanges.mapSize}
        save={save}
      />
      <SliderRow
        title="Minimap distance from the side"
        record={layout}
        field="mapSide"
        range={overlayLayoutRanges.mapSide}
        save={save}
      />
      <SliderRow
        title="Minimap distance from the bottom"
        record={layout}
        field="mapBottom"
        range={overlayLayoutRanges.mapBottom}
        save={save}
      />
      <Row title="Minimap on the left" detail="Matches League's Flip Minimap setting">
        <Switch
          checked={layout.mapLeft}
          label="Minimap on the left"
          onChange={(mapLeft) => save({ ...layout, mapLeft })}
        />
      </Row>
      <SliderRow
        title="HUD strip height"
        record={layout}
        field="hudBottom"
        range={overlayLayoutRanges.hudBottom}
        save={save}
      />
    </Group>
  );
}

/** The start-at-login switch: shown at once, set back to the real state when a change fails. */
function useStartWithWindows(): [boolean, (on: boolean) => void] {
  const [on, setOn] = useState(false);
  useEffect(() => void getStartWithWindows().then(setOn), []);
  const change = (next: boolean) => {
    setOn(next);
    setStartWithWindows(next).catch(async (failure: unknown) => {
      writeLog("ERROR", `${platformTexts.startAtLoginFailed}${String(failure)}`);
      setOn(await getStartWithWindows());
    });
  };
  return [on, change];
}

export function SettingsTab(props: { phase: string | null }) {
  const [itemsMode, setItemsMode] = useStoredSetting(rootSettings.itemsMode);
  const [lanes] = useStoredSetting(rootSettings.lanes);
  const [lanesPreview, setLanesPreview] = useStoredSetting(rootSettings.lanesPreview);
  const [logPath, setLogPath] = useState<string | null>(null);
  const [startWithWindows, changeStartWithWindows] = useStartWithWindows();
  const spikeAlerts = useSpikeAlerts();
  useEffect(() => void getLogPath().then(setLogPath), []);
  const resetPanel = () => void callApp(appCommands.resetOverlayPosition).catch(() => undefined);
  return (
    <>
      <LargeTitle title="Settings" />
      <FullscreenBanner phase={props.phase} />
      <Group
        header="Startup"
        footer={`Brindleway can only open when League starts while it's running, so it waits ${platformTexts.trayPlace}.`}
      >
        <Row
          title={platformTexts.startAtLogin}
          detail="Starts quietly in the tray when you sign in"
        >
          <Switch
            checked={startWithWindows}
            label={platformTexts.startAtLogin}
            onChange={changeStartWithWindows}
          />
        </Row>
        <Row
          title="Open when League starts"
          detail="Brings up Brindleway as soon as the League client opens"
        >
          <TextSwitch setting={rootSettings.openOnLeague} label="Open when League starts" />
        </Row>
        <Row
          title="Keep running in the tray when closed"
          detail="Off: closing the window quits Brindleway"
        >
          <TextSwitch setting={rootSettings.trayOnClose} label="Keep running in the tray" />
        </Row>
      </Group>
      <Group header="Queue">
        <Row title="Auto-accept matches" detail="Accepts the match found pop-up for you">
          <TextSwitch setting={rootSettings.autoAccept} label="Auto-accept matches" />
        </Row>
      </Group>
      <Group
        header="In-game overlays"
        footer="Ctrl+Shift+S hides or shows every overlay during a game."
      >
        <Row title="Build panel" detail="Next items, matchup and one-trick builds">
          <Segmented value={itemsMode} options={itemsModeOptions} onChange={setItemsMode} />
        </Row>
        <Row
          title="Build panel position"
          detail="Hold Tab in game and drag the panel's top bar to move it"
        >
          <button type="button" class="small-button" onClick={resetPanel}>
            Reset
          </button>
        </Row>
        <Row
          title="Enemy item and level alerts"
          detail="On the build panel when an enemy finishes a big item or your lane opponent hits level 6, 11 or 16"
        >
          <Switch
            checked={spikeAlerts}
            label="Enemy item and level alerts"
            onChange={setSpikeAlerts}
          />
        </Row>
        <Row title="Lane gold & CS on the scoreboard" detail="Inside League's Tab scoreboard">
          <TextSwitch setting={rootSettings.lanes} label="Lane gold and CS" />
        </Row>
        <Row
          title="Loading screen scouting"
          detail="Your lane opponent's and the enemy jungler's habits"
        >
          <TextSwitch setting={rootSettings.scout} label="Loading screen scouting" />
        </Row>
      </Group>
      <Group
        header="Minimap overlay"
        footer="Drawn over League's minimap, Summoner's Rift only. Everything is automatic and uses only what every player can see."
      >
        <OverlayToggleRow
          feature="jungleTimers"
          title="Jungle camp timers"
          detail="Countdowns to each camp's first spawn and Scuttle Crab"
        />
        <OverlayToggleRow
          feature="junglePath"
          title="Jungle path"
          detail="When you jungle: the most common first clear for your champion"
        />
        <OverlayToggleRow
          feature="inhibTimers"
          title="Inhibitor timers"
          detail="Time until each destroyed inhibitor respawns"
        />
      </Group>
      <Group header="HUD strip" footer="Just above your abilities.">
        <OverlayToggleRow
          feature="skillPrompt"
          title="Skill level-up prompt"
          detail="Which ability to put your skill point in"
        />
        <OverlayToggleRow
          feature="liveStats"
          title="Real-time stats"
          detail="Your CS, vision, takedowns and deaths per minute vs your champion's average"
        />
      </Group>
      {lanes === "on" && (
        <ScoreboardAlignmentGroup preview={lanesPreview} setPreview={setLanesPreview} />
      )}
      <MinimapHudAlignmentGroup />
      <Group header="About" footer={disclaimerText}>
        <Row title="Version" detail={`Brindleway ${appVersion}`}>
          <CheckForUpdatesButton />
        </Row>
        {logPath && <Row title="Log file" detail={<span class="selectable">{logPath}</span>} />}
      </Group>
    </>
  );
}
