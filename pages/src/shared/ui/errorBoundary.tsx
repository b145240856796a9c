// A boundary around one part of a page (a tab, a card, an overlay page): a throw while that part
// renders shows the part's own short error text in its place and is reported like an uncaught
// error, while the rest of the page keeps working. The part is tried again when it is rendered
// with new content, so a card heals once the data that broke it is gone; a whole page, which
// nothing renders anew, tries again after a while.
import { Component, type ComponentChildren } from "preact";
import { reportCaught } from "../host/appHost";
import { boundaryText } from "./boundaryText";

export interface BoundaryProps {
  /** What the part shows, for its error text: "Couldn't show {what}." */
  what: string;
  /** How the error text is laid out: as a card of the main window (the default), or as a line. */
  look?: "card" | "line" | "item";
  /** A whole page, which nothing renders anew, tries again this long after a throw. */
  retryMs?: number;
  /** Shown with the error text of a card: a way out, such as a back button. */
  extra?: ComponentChildren;
  children?: ComponentChildren;
}

interface BoundaryState {
  /** The children whose rendering threw; the part is shown again once they change. */
  failed?: ComponentChildren;
}

/** How long a whole page waits after a throw before it renders again. */
export const pageRetryMs = 5_000;

export class Boundary extends Component<BoundaryProps, BoundaryState> {
  state: BoundaryState = {};
  private retry: ReturnType<typeof setTimeout> | undefined;

  componentDidCatch(error: unknown): void {
    reportCaught(error);
    this.setState({ failed: this.props.children });
    const { retryMs } = this.props;
    if (retryMs === undefined) return;
    clearTimeout(this.retry);
    this.retry = setTimeout(() => this.setState({ failed: undefined }), retryMs);
  }

  componentWillUnmount(): void {
    clearTimeout(this.retry);
  }

  render() {
    const { failed } = this.state;
    if (failed === undefined || failed !== this.props.children) return this.props.children;
    const text = boundaryText(this.props.what);
    switch (this.props.look) {
      case "line":
        return (
          <p class="boundary-error muted" role="alert">
            {text}
          </p>
        );
      case "item":
        return (
          <li class="boundary-error muted" role="alert">
            {text}
          </li>
        );
      default:
        return (
          <section class="card boundary-error" role="alert">
            {this.props.extra}
            <p class="muted">{text}</p>
          </section>
        );
    }
  }
}
