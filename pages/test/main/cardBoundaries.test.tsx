// The cards of the main window's tabs beside Home: a throw while one renders shows that card's
// own text and is reported, while the rest of the tab keeps working.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BuildAdvice } from "../../src/advisor/buildAdvice";
import { Group } from "../../src/shared/ui/blocks";
import { PickListCard } from "../../src/main/champSelectLists";
import { GameTab } from "../../src/main/gameTab";
import { PatchNotesTab } from "../../src/main/patchNotes";
import { TierListTab } from "../../src/main/tierList";
import { boundaryText } from "../../src/shared/ui/boundaryText";
import { fetchChampionsWithPatches, fetchPatchNotes } from "../../src/shared/stats/statsApi";
import type {
  ChampionStatsRow,
  PatchChampionChange,
  PatchNotesReport,
} from "../../src/shared/stats/statsTypes";
import { stubErrorReports } from "../support/errorReports";
import { type Mounted, mount, settle, tabData } from "../support/tabs";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/stats/statsApi")>()),
  fetchPatchNotes: vi.fn(),
  fetchChampionsWithPatches: vi.fn(),
  fetchHealth: vi.fn(async () => null),
}));

let page: Mounted | undefined;
const reports = stubErrorReports();

afterEach(() => {
  page?.unmount();
  page = undefined;
});

/** The messages of the errors reported, in order. */
const reported = () => reports().map((report) => report.message);

const alerts = (root: HTMLElement) =>
  [...root.querySelectorAll("[role=alert]")].map((alert) => alert.textContent);

/** A record whose field throws when it is read, as a card reading it would. */
function throwing<T extends object>(record: T, field: string): T {
  return Object.defineProperty({ ...record }, field, {
    get() {
      throw new Error(`${field} broke`);
    },
  });
}

const data = tabData();

describe("a throw in one card of a tab", () => {
  it("Patch notes: shows the change's own text beside the other changes", async () => {
    const sound: PatchChampionChange = {
      name: "Ahri",
      championId: 103,
      verdict: "buff",
      summary: "Charm lasts longer.",
      details: [],
    };
    const report: PatchNotesReport = {
      patch: "15.22",
      champions: [sound, throwing({ ...sound, name: "Zed", championId: 238 }, "summary")],
    };
    vi.mocked(fetchPatchNotes).mockResolvedValue(report);
    page = mount(<PatchNotesTab data={data} />);
    await settle();
    expect(alerts(page.root)).toEqual([boundaryText("this change")]);
    expect(page.root.querySelector(".pn-card .pn-name")?.textContent).toBe("Ahri");
    expect(page.root.querySelector("h1")?.textContent).toBe("Patch 25.22");
    expect(reported()).toEqual(["summary broke"]);
  });

  it("Tier list: shows the table's own text under the working title and filters", async () => {
    const row: ChampionStatsRow = {
      championId: 103,
      position: "MIDDLE",
      games: 500,
      wins: 260,
      winRate: 0.52,
      pickRate: 0.1,
      banRate: 0.05,
    };
    vi.mocked(fetchChampionsWithPatches).mockResolvedValue({
      champions: [row, { ...row, championId: 238 }],
      patches: ["15.22"],
    });
    // The table's lookup of one champion throws.
    const lookup = new Map(data.championsByKey);
    lookup.get = (key: number) => {
      if (key === 238) throw new Error("champion broke");
      return data.championsByKey.get(key);
    };
    page = mount(<TierListTab data={{ ...data, championsByKey: lookup }} />);
    await settle();
    expect(alerts(page.root)).toEqual([boundaryText("the tier list")]);
    expect(page.root.querySelector("h1")?.textContent).toBe("Tier list");
    expect(page.root.querySelectorAll(".tier-roles button").length).toBe(6);
    expect(reported()).toEqual(["champion broke"]);
  });

  it("Settings: shows the group's own text beside the other groups", () => {
    function Broken(): null {
      throw new Error("row broke");
    }
    page = mount(
      <>
        <Group header="Startup">
          <Broken />
        </Group>
        <Group header="Queue">
          <p class="row">Auto-accept</p>
        </Group>
      </>,
    );
    expect(alerts(page.root)).toEqual([boundaryText("these settings")]);
    expect(page.root.querySelector(".group-header")?.textContent).toBe("Queue");
    expect(reported()).toEqual(["row broke"]);
  });

  it("Champion select: shows a list's own text beside the other lists", () => {
    const item = { championId: 103, games: 40, winRate: 0.55, note: "55% WR" };
    page = mount(
      <>
        <PickListCard title="Strong mid picks" items={[throwing(item, "note")]} data={data} />
        <PickListCard title="Ban targets" items={[{ ...item, championId: 238 }]} data={data} />
      </>,
    );
    expect(alerts(page.root)).toEqual([boundaryText("this list")]);
    expect(page.root.querySelector(".cs-list h3")?.textContent).toBe("Ban targets");
    expect(reported()).toEqual(["note broke"]);
  });

  it("Game tab: shows the lanes' own text under the live game's title", () => {
    const advice = throwing(
      { champion: { name: "Ahri" }, role: "MIDDLE", lanes: {} } as unknown as BuildAdvice,
      "lanes",
    );
    page = mount(<GameTab phase="InProgress" data={data} advice={advice} lobbyPicks={false} />);
    expect(alerts(page.root)).toEqual([boundaryText("the lanes")]);
    expect(page.root.querySelector(".large-title p")?.textContent).toBe("Ahri · MIDDLE");
    expect(reported()).toEqual(["lanes broke"]);
  });
});
