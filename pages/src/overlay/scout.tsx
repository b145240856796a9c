import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { Boundary, pageRetryMs } from "../shared/errorBoundary";
import { ScoutPage } from "./scoutPage";

installErrorReporting("scout");
render(
  <Boundary what="the scouting overlay" look="line" retryMs={pageRetryMs}>
    <ScoutPage />
  </Boundary>,
  document.getElementById("root")!,
);
