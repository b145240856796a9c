// The HUD strip above the ability bar: the level-up prompt with the next skill's key, and the
// player's per-minute statistics against the champion's averages.
import { useBuildPanelData, useLiveStats } from "../advisor/advisorHooks";
import type { LiveStatRow } from "../advisor/spikeWatch";
import {
  useOverlayLayout,
  useOverlayPreview,
  useOverlayToggle,
} from "../shared/game/overlayLayout";
import { useStaticData } from "../shared/staticData/staticData";
import { statsUnreachableText } from "../shared/stats/statsRequest";
import { useRefreshTick } from "../shared/ui/usePoll";
import { averageTooltip, formatStatValue, hudPreviewKey, hudPreviewStats } from "./hudModel";
import { percentOf, useScreenHeight } from "./screenSize";
import { StaticDataLine } from "./staticDataLine";

function StatChip({ row, unreachable }: { row: LiveStatRow; unreachable: boolean }) {
  const title = unreachable && row.average === null ? statsUnreachableText : averageTooltip(row);
  return (
    <div class={row.tone ? `hud-stat ${row.tone}` : "hud-stat"} title={title}>
      <strong>{formatStatValue(row)}</strong>
      <small>{row.label}</small>
    </div>
  );
}

export function HudPage() {
  const { data, error } = useStaticData();
  const refresh = useRefreshTick();
  const skillPrompt = useOverlayToggle("skillPrompt");
  const liveStats = useOverlayToggle("liveStats");
  const preview = useOverlayPreview();
  const layout = useOverlayLayout();
  const height = useScreenHeight();
  // The build panel's work runs in this window only while its prompt is wanted.
  const panel = useBuildPanelData(skillPrompt ? data : null, refresh);
  const stats = useLiveStats(data, liveStats, refresh);

  const previewKey = preview ? hudPreviewKey : null;
  const key = skillPrompt ? (panel?.skills?.next ?? previewKey) : null;
  const previewRows = preview ? hudPreviewStats : [];
  const rows = liveStats ? (stats.rows.length > 0 ? stats.rows : previewRows) : [];
  // Without the service the player's own figures stay, and one short line says what failed.
  const unreachable = liveStats && stats.unreachable;
  const missing = liveStats && !data && error !== null;
  if (!key && rows.length === 0 && !unreachable && !missing) return null;
  return (
    <div class="hud" style={{ bottom: percentOf(layout.hudBottom, height) }}>
      {key && (
        <div class="hud-skill">
          Level up <span class="hud-key">{key}</span>
        </div>
      )}
      {(rows.length > 0 || unreachable || missing) && (
        <div class="hud-stats">
          {rows.map((row) => (
            <StatChip key={row.key} row={row} unreachable={unreachable} />
          ))}
          {missing ? (
            <StaticDataLine error={error ?? ""} class="hud-note" />
          ) : (
            unreachable && <small class="hud-note">{statsUnreachableText}</small>
          )}
        </div>
      )}
    </div>
  );
}
