import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";

function Placeholder() {
  return <div class="placeholder">Brindleway</div>;
}

installErrorReporting("main");
render(<Placeholder />, document.getElementById("root")!);
