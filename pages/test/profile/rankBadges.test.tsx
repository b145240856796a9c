import { afterEach, describe, expect, it } from "vitest";
import { RankBadges, StatTile } from "../../src/profile/rankBadges";
import {
  emblemKey,
  emblemUrl,
  formatPeaks,
  formatRank,
  formatTier,
} from "../../src/profile/rankTexts";
import type { RankedQueue } from "../../src/shared/stats/matchHistory";
import { assetMirrorOrigin } from "../../src/shared/host/deployment";
import { mount, type Mounted } from "../support/tabs";

function queue(o: Partial<RankedQueue> = {}): RankedQueue {
  return {
    queueType: "RANKED_SOLO_5x5",
    tier: "GOLD",
    division: "II",
    leaguePoints: 45,
    wins: 12,
    losses: 8,
    highestTier: "",
    highestDivision: "",
    previousSeasonHighestTier: "",
    previousSeasonHighestDivision: "",
    previousSeasonEndTier: "",
    previousSeasonEndDivision: "",
    ...o,
  };
}

let page: Mounted | undefined;
afterEach(() => {
  page?.unmount();
  page = undefined;
});

describe("rank texts", () => {
  it.each<[unknown, unknown, string]>([
    ["GOLD", "II", "Gold II"],
    ["DIAMOND", "II", "Diamond II"],
    ["MASTER", "NA", "Master"],
    ["GRANDMASTER", "I", "Grandmaster"],
    ["CHALLENGER", "", "Challenger"],
    ["PLATINUM", "", "Platinum"],
    ["SILVER", undefined, "Silver"],
    ["EMERALD", "NA", "Emerald"],
    ["NONE", "NA", "Unranked"],
    ["", "", "Unranked"],
    [undefined, undefined, "Unranked"],
    [7, "II", "Unranked"],
  ])("formatTier(%s, %s) is %s", (tier, division, want) => {
    expect(formatTier(tier, division)).toBe(want);
  });

  it.each<[Partial<RankedQueue>, string]>([
    [{}, "Gold II · 45 LP"],
    [{ tier: "MASTER", division: "NA", leaguePoints: 120 }, "Master · 120 LP"],
    [{ tier: "NONE", division: "NA", leaguePoints: 0 }, "Unranked"],
  ])("formatRank of %j is %s", (fields, want) => {
    expect(formatRank(queue(fields))).toBe(want);
  });

  it.each<[string, Partial<RankedQueue>, string | null]>([
    [
      "a peak and the season end when last season's high is unranked",
      {
        highestTier: "GOLD",
        highestDivision: "I",
        previousSeasonHighestTier: "NONE",
        previousSeasonEndTier: "SILVER",
        previousSeasonEndDivision: "II",
      },
      "Peak Gold I · Last season Silver II",
    ],
    [
      "last season's high before its end",
      {
        previousSeasonHighestTier: "PLATINUM",
        previousSeasonHighestDivision: "IV",
        previousSeasonEndTier: "GOLD",
        previousSeasonEndDivision: "I",
      },
      "Last season Platinum IV",
    ],
    ["a peak alone", { highestTier: "MASTER", highestDivision: "NA" }, "Peak Master"],
    ["nothing ranked", { highestTier: "NONE" }, null],
  ])("formatPeaks: %s", (_name, fields, want) => {
    expect(formatPeaks(queue(fields))).toBe(want);
  });

  it.each<[unknown, string]>([
    ["GOLD", "gold"],
    ["NONE", "unranked"],
    ["", "unranked"],
    [undefined, "unranked"],
  ])("emblemKey(%s) is %s", (tier, want) => {
    expect(emblemKey(tier)).toBe(want);
  });

  it("percent-encodes the emblem key in its address", () => {
    expect(emblemUrl("GOLD")).toBe(
      `${assetMirrorOrigin}/latest/plugins/rcp-fe-lol-shared-components/global/default/gold.png`,
    );
    expect(emblemUrl("../../X?Y#")).toMatch(/\/default\/\.\.%2F\.\.%2Fx%3Fy%23\.png$/);
  });
});

describe("RankBadges", () => {
  it("shows one badge per queue with its record, and the peaks when asked", () => {
    page = mount(
      <RankBadges
        showPeaks
        ranks={[
          queue({ highestTier: "PLATINUM", highestDivision: "IV" }),
          queue({ queueType: "RANKED_FLEX_SR", tier: "NONE", division: "NA", wins: 0, losses: 0 }),
          queue({
            queueType: "CHERRY",
            tier: "MASTER",
            division: "NA",
            leaguePoints: 3,
            wins: 1,
            losses: 2,
          }),
        ]}
      />,
    );
    const badges = [...page.root.querySelectorAll(".ranks > .rank")];
    expect(badges.map((b) => b.className)).toEqual([
      "rank tier-gold",
      "rank tier-unranked",
      "rank tier-master",
    ]);
    expect(
      badges.map((b) => [...b.querySelectorAll(":scope > div > div")].map((d) => d.textContent)),
    ).toEqual([
      ["Solo/Duo", "Gold II · 45 LP", "12W 8L · 60%", "Peak Platinum IV"],
      ["Flex", "Unranked"],
      ["CHERRY", "Master · 3 LP", "1W 2L · 33%"],
    ]);
    const img = badges[1].querySelector("img")!;
    expect(img.getAttribute("src")).toMatch(/\/unranked\.png$/);
    expect(img.getAttribute("alt")).toBe("");
  });

  it("leaves the peaks out unless asked", () => {
    page = mount(
      <RankBadges ranks={[queue({ highestTier: "PLATINUM", highestDivision: "IV" })]} />,
    );
    expect(page.root.querySelector(".rank-peak")).toBeNull();
  });

  it("hides an emblem that fails to load", () => {
    page = mount(<RankBadges ranks={[queue()]} />);
    const img = page.root.querySelector("img")!;
    img.dispatchEvent(new Event("error"));
    expect(img.style.visibility).toBe("hidden");
  });

  it("renders an empty container without ranks", () => {
    page = mount(<RankBadges ranks={[]} />);
    expect(page.root.innerHTML).toBe('<div class="ranks"></div>');
  });
});

describe("StatTile", () => {
  it.each<[string | undefined, string[]]>([
    ["over 20 games", ["Win rate", "55%", "over 20 games"]],
    ["", ["Win rate", "55%"]],
    [undefined, ["Win rate", "55%"]],
  ])("with the sub line %j", (sub, want) => {
    page = mount(<StatTile label="Win rate" value="55%" sub={sub} />);
    expect([...page.root.querySelectorAll(".stat-tile > div")].map((d) => d.textContent)).toEqual(
      want,
    );
  });
});
