// The build panel: what to buy next, the enemy alerts, the gold and drake count, the skill row,
// the enemies to build against, the build tabs, the item options and the build-slot progress.
// Shown in the overlay window and, without its glass frame and drag handle, in the main window.
import { useEffect, useRef, useState } from "preact/hooks";
import { appCommands, callApp } from "../shared/host/commands";
import type { StaticData } from "../shared/staticData/staticData";
import { buildSlotCount } from "./slotOptions";
import { type FoldStep, isFolded } from "./panelFold";
import {
  Alerts,
  ChampionRow,
  GameRow,
  NextCard,
  Options,
  SkillRow,
  StartCard,
  Tabs,
  VsRow,
} from "./buildPanelParts";
import { usePanelFold } from "./panelMeasure";
import { noAdviceText } from "./buildPanelModel";
import { riftPanelMode, type BuildPanelData } from "./panelData";

/** How long a newly promoted top option is announced. */
export const newPickMs = 8000;

/** The name of a newly promoted top option, for 8 seconds after the change; else null. */
export function useNewPick(panel: BuildPanelData | null): string | null {
  const top = panel?.options[0];
  const topId = top?.id ?? null;
  const seen = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [announced, setAnnounced] = useState<string | null>(null);
  useEffect(() => {
    if (panel === null) {
      seen.current = null;
      return;
    }
    if (topId === null) return;
    if (seen.current !== null && seen.current !== topId) {
      setAnnounced(top!.name);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setAnnounced(null), newPickMs);
    }
    seen.current = topId;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- keyed by the top option's id: each poll brings a new panel
  }, [panel === null, topId]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return announced;
}

export interface BuildPanelProps {
  panel: BuildPanelData;
  data: StaticData;
  newPick: string | null;
  embedded?: boolean;
  /** The tallest the panel may be, in CSS pixels; what does not fit folds away (see panelFold). */
  maxHeight?: number;
}

export function BuildPanel(props: BuildPanelProps) {
  const { panel, data, newPick, embedded = false } = props;
  const version = data.version;
  const [ref, fold] = usePanelFold(props.maxHeight, panel.options.length, [panel, newPick]);
  const shows = (step: FoldStep) => !isFolded(fold, step);
  const mode = panel.mode ?? riftPanelMode;
  const card = panel.starters ? (
    <StartCard plan={panel.starters} version={version} />
  ) : (
    panel.next && <NextCard plan={panel.next} version={version} />
  );
  return (
    <div ref={ref} class={embedded ? "bp bp-embedded" : "overlay-panel bp"}>
      <Header embedded={embedded} />
      {newPick !== null && shows("notice") && (
        <div class="bp-new" role="status" data-fold="notice">
          <span class="bp-new-badge">NEW</span>
          <span>
            Next up: <b>{newPick}</b>
          </span>
        </div>
      )}
      {panel.spikes.length > 0 && shows("alerts") && (
        <Alerts
          spikes={shows("alertsToOne") ? panel.spikes : panel.spikes.slice(0, 1)}
          more={shows("alertsToOne") ? 0 : panel.spikes.length - 1}
          version={version}
        />
      )}
      {mode.teams && shows("game") && <GameRow panel={panel} />}
      {panel.skills && shows("skills") && <SkillRow skills={panel.skills} />}
      {shows("vs") && <VsRow panel={panel} version={version} />}
      {!mode.advice && <p class="bp-empty muted small">{noAdviceText(mode.name)}</p>}
      {mode.statistics && <Tabs panel={panel} />}
      {mode.advice && shows("champion") && <ChampionRow panel={panel} version={version} />}
      {mode.advice && shows("card") && card}
      {panel.options.length > 0 && (
        <div class="bp-section">{panel.next ? "Building toward" : "Best items"}</div>
      )}
      {mode.advice && (
        <Options
          panel={panel}
          version={version}
          limit={fold.options}
          isNew={newPick !== null && !shows("notice")}
        />
      )}
      {mode.advice && panel.tags.length > 0 && shows("tags") && (
        <div class="bp-tags" data-fold="tags">
          {panel.tags.map((tag) => (
            <span key={tag.label} class={`bp-tag ${tag.kind}`}>
              {tag.label}
            </span>
          ))}
        </div>
      )}
      {mode.advice && <Footer slot={panel.slot} />}
    </div>
  );
}

function startDrag(event: MouseEvent) {
  if (event.button !== 0) return;
  callApp(appCommands.dragOverlay).catch(() => undefined);
}

function Header({ embedded }: { embedded: boolean }) {
  const drag = embedded ? {} : { title: "Drag to move", onMouseDown: startDrag };
  return (
    <div class={embedded ? "bp-header" : "bp-header bp-drag"} {...drag}>
      <span class="brand">
        {!embedded && (
          <>
            <span class="bp-grip" aria-hidden="true">
              ⠿
            </span>{" "}
          </>
        )}
        BRINDLEWAY
      </span>
      <span class="bp-live">● LIVE</span>
    </div>
  );
}

function Footer({ slot }: { slot: number }) {
  const segments = Array.from({ length: buildSlotCount }, (_, i) => i + 1);
  return (
    <div class="bp-footer">
      <div class="bp-slots" role="img" aria-label={`Build slot ${slot} of ${buildSlotCount}`}>
        {segments.map((n) => (
          <span key={n} class={n < slot ? "done" : n === slot ? "current" : undefined} />
        ))}
      </div>
      <span class="muted">
        {slot}/{buildSlotCount}
      </span>
    </div>
  );
}
