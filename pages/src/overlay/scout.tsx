import { render } from "preact";
import "../styles/styles.css";

function Placeholder() {
  return <div class="placeholder">Brindleway Scouting</div>;
}

render(<Placeholder />, document.getElementById("root")!);
