import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";

function Placeholder() {
  return <div class="placeholder">Brindleway HUD</div>;
}

installErrorReporting("hud");
render(<Placeholder />, document.getElementById("root")!);
