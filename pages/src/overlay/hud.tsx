import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { HudPage } from "./hudPage";

installErrorReporting("hud");
render(<HudPage />, document.getElementById("root")!);
