// The build panel page: the panel once the static data and the first panel data are in, kept
// invisible until the window has been fitted to its height, and never taller than the room left
// above the minimap.
import { useBuildPanelData } from "../advisor/advisorHooks";
import { useFitWindow } from "../shared/host/fitWindow";
import { useOverlayLayout } from "../shared/game/overlayLayout";
import { useStaticData } from "../shared/staticData/staticData";
import { useRefreshTick } from "../shared/ui/usePoll";
import { BuildPanel, useNewPick } from "../advisor/buildPanel";
import { defaultPanelPlace, panelMaxHeight, type PanelPlace } from "./panelRoom";
import { StaticDataLine } from "./staticDataLine";

/** The overlay window's configured width, which the page fits its height at. */
export const overlayWidth = 340;

/** Where the window stands: as the web view reports it, else at its default place. */
function panelPlace(): PanelPlace {
  const { width, height } = window.screen;
  const known = window.screenX !== 0 || window.screenY !== 0;
  if (!known) return defaultPanelPlace(width, height, overlayWidth);
  return { left: window.screenX, top: window.screenY, width: overlayWidth };
}

export function OverlayPage() {
  const { data, error } = useStaticData();
  const refresh = useRefreshTick();
  const panel = useBuildPanelData(data, refresh);
  const newPick = useNewPick(panel);
  const layout = useOverlayLayout();
  const [fit, fitted] = useFitWindow(overlayWidth);
  if (!data && error !== null) {
    return (
      <div ref={fit} class="bp-page" style={{ visibility: fitted ? "visible" : "hidden" }}>
        <div class="overlay-panel bp">
          <div class="overlay-header">
            <span class="brand">BRINDLEWAY</span>
          </div>
          <StaticDataLine error={error} />
        </div>
      </div>
    );
  }
  if (!data || !panel) return null;
  const { width, height } = window.screen;
  const maxHeight = panelMaxHeight(layout, width, height, panelPlace());
  return (
    <div ref={fit} class="bp-page" style={{ visibility: fitted ? "visible" : "hidden" }}>
      <BuildPanel panel={panel} data={data} newPick={newPick} maxHeight={maxHeight} />
    </div>
  );
}
