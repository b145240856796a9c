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
