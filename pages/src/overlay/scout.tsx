import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { ScoutPage } from "./scoutPage";

installErrorReporting("scout");
render(
  <Boundary what="the scouting overlay" look="line" retryMs={pageRetryMs}>
    <ScoutPage />
  </Boundary>,
  document.getElementById("root")!,
);
