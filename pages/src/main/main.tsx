import { render } from "preact";
import { installErrorReporting } from "../shared/appHost";
import { App } from "./root";

installErrorReporting("main");
render(<App />, document.getElementById("root")!);
