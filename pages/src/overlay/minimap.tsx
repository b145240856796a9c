import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";

function Placeholder() {
  return <div class="placeholder">Brindleway Minimap</div>;
}

installErrorReporting("minimap");
render(<Placeholder />, document.getElementById("root")!);
