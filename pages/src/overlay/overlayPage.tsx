// The build panel page: the panel once the static data and the first panel data are in, kept
// invisible until the window has been fitted to its height.
import { useBuildPanelData } from "../advisor/advisorHooks";
import { useFitWindow } from "../shared/fitWindow";
import { useStaticData } from "../shared/staticData";
import { useRefreshTick } from "../shared/usePoll";
import { BuildPanel, useNewPick } from "./buildPanel";

/** The overlay window's configured width, which the page fits its height at. */
export const overlayWidth = 340;

export function OverlayPage() {
  const { data } = useStaticData();
  const refresh = useRefreshTick();
  const panel = useBuildPanelData(data, refresh);
  const newPick = useNewPick(panel);
  const [fit, fitted] = useFitWindow(overlayWidth);
  if (!data || !panel) return null;
  return (
    <div ref={fit} class="bp-page" style={{ visibility: fitted ? "visible" : "hidden" }}>
      <BuildPanel panel={panel} data={data} newPick={newPick} />
    </div>
  );
}
