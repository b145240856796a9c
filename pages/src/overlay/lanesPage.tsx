// The lanes overlay: chips between the two teams' rows of the game's scoreboard with the team
// gold and each lane's gold and creep-score difference.
import { useLaneBoard } from "../advisor/advisorHooks";
import { csLead } from "../advisor/laneBoard";
import { useLaneAlignment, useLanesPreview } from "../shared/game/alignment";
import { useSetting } from "../shared/settings/sharedSettings";
import { useStaticData } from "../shared/staticData/staticData";
import { useRefreshTick } from "../shared/ui/usePoll";
import { formatCount } from "../shared/ui/numberFormats";
import { laneSides, lanesPreviewBoard, leadArrow } from "./lanesModel";

/** A left-minus-right difference: "=" when even, else an arrow to the leader and the size. */
function Difference({ value, unit = "" }: { value: number; unit?: string }) {
  if (value === 0) return <span class="chip-even">=</span>;
  return (
    <>
      <span class="chip-arrow">{leadArrow(value, 0)}</span>
      <span>{`${formatCount(Math.abs(value))}${unit}`}</span>
    </>
  );
}

export function LanesPage() {
  const { data } = useStaticData();
  const refresh = useRefreshTick();
  // The window is never shown with the lanes setting off, so its board is not polled then.
  const lanesOn = useSetting("lanes", "on") === "on";
  const live = useLaneBoard(lanesOn ? data : null, refresh);
  const alignment = useLaneAlignment();
  const preview = useLanesPreview();

  const board = live ?? (preview ? lanesPreviewBoard : null);
  if (!board) return null;
  const { sign, left, right } = laneSides(board, Boolean(alignment.swap));
  const at = (percent: number) => ({ top: `${percent}%` });
  return (
    <div class="chip-column">
      <div class="chip chip-totals" style={at(alignment.totalsTop)}>
        <div class="chip-totals-row">
          <span>{formatCount(left)}</span>
          <span class="chip-arrow">{leadArrow(left, right)}</span>
          <span>{formatCount(right)}</span>
        </div>
        <div class="chip-sub">{formatCount(Math.abs(left - right))}</div>
      </div>
      {board.lanes.map((lane, i) => (
        <div key={lane.position} class="chip" style={at(alignment.rowsTop + i * alignment.rowGap)}>
          <div class="chip-main">
            <Difference value={sign * lane.goldDiff} />
          </div>
          <div class="chip-sub">
            <Difference value={sign * csLead(lane.csDiff)} unit=" cs" />
          </div>
        </div>
      ))}
    </div>
  );
}
