import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { HudPage } from "./hudPage";

installErrorReporting("hud");
render(
  <Boundary what="the HUD overlay" look="line" retryMs={pageRetryMs}>
    <HudPage />
  </Boundary>,
  document.getElementById("root")!,
);
