import { render } from "preact";
import "../styles/styles.css";

function Placeholder() {
  return <div class="placeholder">Brindleway</div>;
}

render(<Placeholder />, document.getElementById("root")!);
