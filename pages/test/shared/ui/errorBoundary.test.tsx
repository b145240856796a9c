import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { boundaryText } from "../../../src/shared/ui/boundaryText";
import { Boundary, pageRetryMs } from "../../../src/shared/ui/errorBoundary";
import { stubErrorReports } from "../../support/errorReports";
import { type Mounted, mount } from "../../support/tabs";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

let page: Mounted | undefined;
const reports = stubErrorReports();

afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.useRealTimers();
});

/** A card that throws while `broken` says so. */
function Card(props: { broken: { now: boolean }; label: string }) {
  if (props.broken.now) throw new Error(`${props.label} broke`);
  return <p class="card-body">{props.label} is fine</p>;
}

describe("Boundary", () => {
  it("shows the card's own text in its place, reports the throw, and keeps its neighbours", () => {
    const broken = { now: true };
    page = mount(
      <div>
        <Boundary what="your tips">
          <Card broken={broken} label="tips" />
        </Boundary>
        <Boundary what="your matches">
          <Card broken={{ now: false }} label="matches" />
        </Boundary>
      </div>,
    );
    const alert = page.root.querySelector("[role=alert]")!;
    expect(alert.textContent).toBe("Couldn't show your tips.");
    expect(alert.className).toBe("card boundary-error");
    expect(page.root.querySelector(".card-body")?.textContent).toBe("matches is fine");
    const [report, ...rest] = reports();
    expect(rest).toEqual([]);
    expect(report).toMatchObject({ window: "main", message: "tips broke" });
    expect(report.stack).toContain("tips broke");
  });

  it.each([
    ["line", "P"],
    ["item", "LI"],
  ] as const)("lays the text out as a %s", (look, tag) => {
    page = mount(
      <Boundary what="this match" look={look}>
        <Card broken={{ now: true }} label="row" />
      </Boundary>,
    );
    expect(page.root.firstElementChild?.tagName).toBe(tag);
    expect(page.root.textContent).toBe(boundaryText("this match"));
  });

  it("shows a way out beside a card's text", () => {
    page = mount(
      <Boundary what="this game's summary" extra={<button type="button">‹ Matches</button>}>
        <Card broken={{ now: true }} label="hero" />
      </Boundary>,
    );
    expect(page.root.querySelector("button")?.textContent).toBe("‹ Matches");
  });

  it("tries again when it is rendered with new content", () => {
    const broken = { now: true };
    const root = document.createElement("div");
    document.body.append(root);
    page = { root, unmount: () => act(() => render(null, root)) };
    // A new element each time, as a parent's render makes.
    const draw = () =>
      act(() =>
        render(
          <Boundary what="your tips">
            <Card broken={broken} label="tips" />
          </Boundary>,
          root,
        ),
      );
    draw();
    expect(root.textContent).toBe("Couldn't show your tips.");
    broken.now = false;
    draw();
    expect(root.textContent).toBe("tips is fine");
  });

  it("renders a whole page again a while after a throw", () => {
    vi.useFakeTimers();
    const broken = { now: true };
    page = mount(
      <Boundary what="the build panel" look="line" retryMs={pageRetryMs}>
        <Card broken={broken} label="panel" />
      </Boundary>,
    );
    expect(page.root.textContent).toBe("Couldn't show the build panel.");
    broken.now = false;
    act(() => {
      vi.advanceTimersByTime(pageRetryMs - 1);
    });
    expect(page.root.textContent).toBe("Couldn't show the build panel.");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(page.root.textContent).toBe("panel is fine");
  });
});

describe("the main window's tab boundary", () => {
  it("keeps the frame and the side navigation when a tab's page throws", async () => {
    vi.doMock("../../../src/main/tierList", () => ({
      TierListTab: () => {
        throw new Error("tier list broke");
      },
    }));
    const { MainLayout } = await import("../../../src/main/layout");
    const { tabData } = await import("../../support/tabs");
    page = mount(
      <MainLayout
        phase={null}
        status="League client closed"
        tab="tiers"
        setTab={() => {}}
        gameActive={false}
        data={tabData()}
        error={null}
        advice={null}
        lobbyPicks={false}
      />,
    );
    expect(page.root.querySelector(".app-content [role=alert]")?.textContent).toBe(
      "Couldn't show this tab.",
    );
    expect(page.root.querySelector("nav.sidebar")?.textContent).toContain("Tier list");
    expect(page.root.querySelector(".titlebar")).not.toBeNull();
    expect(reports().map((r) => r.message)).toContain("tier list broke");
    vi.doUnmock("../../../src/main/tierList");
  });
});
