// A boundary around one part of a page (a tab, a card, an overlay page): a throw while that part
// renders shows the part's own short error text in its place and is reported like an uncaught
// error, while the rest of the page keeps working. The part is tried again when it is rendered
// with new content, so a card heals once the data that broke it is gone.
import { Component, type ComponentChildren } from "preact";
import { reportThrown } from "./appHost";
import { labelOfPath } from "./hostPage";

export interface BoundaryProps {
  /** What the part shows, for its error text: "Couldn't show {what}." */
  what: string;
  /** How the error text is laid out: as a card of the main window (the default), or as a line. */
  look?: "card" | "line";
  children?: ComponentChildren;
}

interface BoundaryState {
  /** The children whose rendering threw; the part is shown again once they change. */
  failed?: ComponentChildren;
}

/** The text a part shows in its place after a throw. */
export const boundaryText = (what: string): string => `Couldn't show ${what}.`;

export class Boundary extends Component<BoundaryProps, BoundaryState> {
  state: BoundaryState = {};

  componentDidCatch(error: unknown): void {
    reportThrown(labelOfPath(location.pathname), error);
    this.setState({ failed: this.props.children });
  }

  render() {
    const { failed } = this.state;
    if (failed === undefined || failed !== this.props.children) return this.props.children;
    const text = boundaryText(this.props.what);
    if (this.props.look === "line") {
      return (
        <p class="boundary-error" role="alert">
          {text}
        </p>
      );
    }
    return (
      <section class="card boundary-error" role="alert">
        <p class="muted">{text}</p>
      </section>
    );
  }
}
