import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { MinimapPage } from "./minimapPage";

installErrorReporting("minimap");
render(<MinimapPage />, document.getElementById("root")!);
