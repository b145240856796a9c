// The page's style sheets in the order of the cascade, before the code that imports them too:
// of two rules of the same specificity, the later sheet's wins.
import "../shared/ui/tokens.css";
import "../shared/ui/base.css";
import "../shared/ui/errorBoundary.css";
import "../shared/ui/overlayPanel.css";
import "../advisor/buildPanel.css";
import "../advisor/panelAlerts.css";
import "../advisor/panelSkills.css";
import "../advisor/panelOptions.css";
import "../advisor/panelFoot.css";
import "./runePages.css";
import "./laneBoard.css";
import "../shared/stats/tryAgain.css";
import "./shell.css";
import "./frame.css";
import "./content.css";
import "../shared/ui/blocks.css";
import "./settings.css";
import "./gameTab.css";
import "./lobbyPicks.css";
import "./tierList.css";
import "./patchNotes.css";
import "./help.css";
import "../shared/ui/pair.css";
import "./champSelect.css";
import "./champSelectLists.css";
import "./champSelectCombos.css";
import "../profile/goldChart.css";
import "../profile/insights.css";
import "../profile/homeTab.css";
import "../profile/reviewCards.css";
import "../profile/reviewDeaths.css";
import "../profile/performanceCards.css";
import "../profile/lpGraph.css";
import "../profile/rankBadges.css";
import "../profile/playerProfile.css";
import "../profile/scoreboards.css";
import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { platform } from "../shared/host/deployment";
import { App } from "./root";

installErrorReporting("main");
// The style sheet draws the window's background for the desktop it runs on.
document.body.classList.add(`platform-${platform}`);
render(
  <Boundary what="Brindleway's window" retryMs={pageRetryMs}>
    <App />
  </Boundary>,
  document.getElementById("root")!,
);
