import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { MinimapPage } from "./minimapPage";

installErrorReporting("minimap");
render(
  <Boundary what="the minimap overlay" look="line" retryMs={pageRetryMs}>
    <MinimapPage />
  </Boundary>,
  document.getElementById("root")!,
);
