// The page's style sheets in the order of the cascade, before the code that imports them too:
// of two rules of the same specificity, the later sheet's wins.
import "../shared/ui/tokens.css";
import "../shared/ui/base.css";
import "../shared/ui/errorBoundary.css";
import "../shared/ui/overlayPanel.css";
import "../shared/stats/tryAgain.css";
import "./lanes.css";
import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { LanesPage } from "./lanesPage";

installErrorReporting("lanes");
render(
  <Boundary what="the lane overlay" look="line" retryMs={pageRetryMs}>
    <LanesPage />
  </Boundary>,
  document.getElementById("root")!,
);
