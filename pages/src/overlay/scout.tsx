import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { ScoutPage } from "./scoutPage";

installErrorReporting("scout");
render(<ScoutPage />, document.getElementById("root")!);
