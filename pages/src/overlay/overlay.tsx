import { render } from "preact";
import { installErrorReporting } from "../shared/host/appHost";
import { Boundary, pageRetryMs } from "../shared/ui/errorBoundary";
import { OverlayPage } from "./overlayPage";

installErrorReporting("overlay");
// The build panel is clickable but must never take the keyboard or move the game's focus:
// Tab stays the game's scoreboard key, and presses neither focus nor select.
window.addEventListener("keydown", (event) => {
  if (event.key === "Tab") event.preventDefault();
});
window.addEventListener("mousedown", (event) => event.preventDefault());
render(
  <Boundary what="the build panel" look="line" retryMs={pageRetryMs}>
    <OverlayPage />
  </Boundary>,
  document.getElementById("root")!,
);
