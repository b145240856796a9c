import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { LanesPage } from "./lanesPage";

installErrorReporting("lanes");
render(<LanesPage />, document.getElementById("root")!);
