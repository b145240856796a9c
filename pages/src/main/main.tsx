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
