import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";

function Placeholder() {
  return <div class="placeholder">Brindleway Scouting</div>;
}

installErrorReporting("scout");
render(<Placeholder />, document.getElementById("root")!);
