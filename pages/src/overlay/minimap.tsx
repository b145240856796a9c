import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { Boundary, pageRetryMs } from "../shared/errorBoundary";
import { MinimapPage } from "./minimapPage";

installErrorReporting("minimap");
render(
  <Boundary what="the minimap overlay" look="line" retryMs={pageRetryMs}>
    <MinimapPage />
  </Boundary>,
  document.getElementById("root")!,
);
