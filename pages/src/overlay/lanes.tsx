import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";

function Placeholder() {
  return <div class="placeholder">Brindleway Lanes</div>;
}

installErrorReporting("lanes");
render(<Placeholder />, document.getElementById("root")!);
