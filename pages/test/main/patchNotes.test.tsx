import { describe, expect, it } from "vitest";
import { type PatchChange, PatchNotesTab, WinRateChange } from "../../src/main/patchNotes";
import { formatPercent1 } from "../../src/shared/ui/numberFormats";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import {
  click,
  deferredAnswer,
  eachTestApart,
  segment,
  serveStats,
  settle,
  tabData,
} from "../support/tabs";

const tab = eachTestApart(Date.UTC(2026, 1, 1));

function change(name: string, fields: Partial<PatchChange> = {}): PatchChange {
  return { name, verdict: "buff", summary: `${name} got changes.`, details: [], ...fields };
}

const report = {
  patch: "25.24",
  champions: [
    change("Ahri", {
      championId: 103,
      summary: "<b>Charm</b> lasts longer.",
      context: "Ahri has struggled in mid.",
      details: [
        { title: "Q - Orb of Deception", lines: ["Damage 40 → 45", "Mana 60 → 55"] },
        { title: "Base stats", lines: ["Armor 21 → 23"] },
      ],
      winRate: { before: { games: 100, wins: 52 }, now: { games: 100, wins: 55 } },
    }),
    change("Zed", { championId: 238, verdict: "nerf" }),
    change("Galio", { championId: 3, verdict: "adjust" }),
    change("Lux", { verdict: "buff" }),
  ],
};

async function open(answer: Parameters<typeof serveStats>[1][string]) {
  serveStats(statsBaseUrl(), { "/api/patch": answer });
  const page = tab.mount(<PatchNotesTab data={tabData()} />);
  await settle();
  return page.root;
}

const names = (root: HTMLElement) =>
  [...root.querySelectorAll(".pn-card .pn-name")].map((n) => n.textContent);
const subtitle = (root: HTMLElement) => root.querySelector(".large-title p")?.textContent;

describe("WinRateChange", () => {
  const rate = (games: number, wins: number) => ({ games, wins });
  it.each([
    ["no win rate", undefined, "pn-rate muted small", "Win rate: not enough games yet", null],
    [
      "39 games before",
      { before: rate(39, 20), now: rate(100, 50) },
      "pn-rate muted small",
      "Win rate: not enough games yet",
      null,
    ],
    [
      "39 games now",
      { before: rate(100, 50), now: rate(39, 20) },
      "pn-rate muted small",
      "Win rate: not enough games yet",
      null,
    ],
    [
      "40 games in both",
      { before: rate(40, 20), now: rate(40, 20) },
      "pn-rate small",
      "50.0% → 50.0%+0.0%",
      "",
    ],
    [
      "52 to 55 of 100",
      { before: rate(100, 52), now: rate(100, 55) },
      "pn-rate small",
      "52.0% → 55.0%+3.0%",
      "up",
    ],
    [
      "+0.4 points",
      { before: rate(1000, 500), now: rate(1000, 504) },
      "pn-rate small",
      "50.0% → 50.4%+0.4%",
      "",
    ],
    [
      "-0.5 points",
      { before: rate(1000, 500), now: rate(1000, 495) },
      "pn-rate small",
      "50.0% → 49.5%-0.5%",
      "down",
    ],
    [
      "-0.4 points",
      { before: rate(1000, 500), now: rate(1000, 496) },
      "pn-rate small",
      "50.0% → 49.6%-0.4%",
      "",
    ],
  ])("%s", async (_name, winRate, classes, text, boldClass) => {
    const page = tab.mount(<WinRateChange winRate={winRate} />);
    const line = page.root.firstElementChild!;
    expect(line.className).toBe(classes);
    expect(line.textContent).toBe(text);
    const bold = line.querySelector("b");
    expect(bold === null ? null : bold.className).toBe(boldClass);
  });

  it("formats fractions with one decimal", () => {
    expect(formatPercent1(0.5123)).toBe("51.2%");
  });
});

describe("PatchNotesTab", () => {
  it("names the patch as the tier list and champion select do: the game's 15.22 is 25.22", async () => {
    const root = await open({ status: 200, body: { ...report, patch: "15.22" } });
    expect(root.querySelector("h1")?.textContent).toBe("Patch 25.22");
  });

  it("says it is reading, then shows counters, cards and the footnote", async () => {
    const pending = deferredAnswer();
    const root = await open(pending.answer);
    expect(root.querySelector("h1")?.textContent).toBe("Patch notes");
    expect(subtitle(root)).toBe("Reading the newest patch…");
    pending.resolve(report);
    await settle();
    expect(root.querySelector("h1")?.textContent).toBe("Patch 25.24");
    expect(subtitle(root)).toBe("4 champions changed · from Riot's official patch notes");
    const counts = [...root.querySelectorAll(".pn-count")].map((c) => [c.className, c.textContent]);
    expect(counts).toEqual([
      ["pn-count buff", "2 buffs"],
      ["pn-count nerf", "1 nerfs"],
      ["pn-count adjust", "1 adjusted"],
    ]);
    expect(names(root)).toEqual(["Ahri", "Zed", "Galio", "Lux"]);
    const verdicts = [...root.querySelectorAll(".pn-verdict")].map((v) => v.textContent);
    expect(verdicts).toEqual(["Buff", "Nerf", "Adjusted", "Buff"]);
    expect(root.querySelector(".pn-foot")?.textContent).toBe(
      "Buff and nerf labels and summaries are written by AI from Riot's notes. Win rates are from ranked games Brindleway has collected on this patch and the one before.",
    );
  });

  it("renders the service's text as text and shows icons only for known champions", async () => {
    const root = await open({ status: 200, body: report });
    const cards = [...root.querySelectorAll(".pn-card")];
    expect(cards[0].querySelector(".pn-summary")?.textContent).toBe("<b>Charm</b> lasts longer.");
    expect(cards[0].querySelector(".pn-summary b")).toBeNull();
    expect(cards.map((c) => c.querySelector(".pn-head img") !== null)).toEqual([
      true,
      true,
      false,
      false,
    ]);
    expect(cards[1].querySelector("img")?.getAttribute("src")).toMatch(/img\/champion\/Zed\.png$/);
  });

  it("opens each card by itself, with its context and detail groups", async () => {
    const root = await open({ status: 200, body: report });
    const heads = [...root.querySelectorAll(".pn-head")];
    expect(root.querySelector(".pn-details")).toBeNull();
    await click(heads[0]);
    await click(heads[3]);
    const cards = [...root.querySelectorAll(".pn-card")];
    expect(cards.map((c) => c.classList.contains("open"))).toEqual([true, false, false, true]);
    expect(heads[0].getAttribute("aria-expanded")).toBe("true");
    const details = cards[0].querySelector(".pn-details")!;
    expect(details.querySelector("p.muted.small")?.textContent).toBe("Ahri has struggled in mid.");
    const groups = [...details.querySelectorAll(".pn-detail")].map((g) => [
      g.querySelector("b")?.textContent,
      [...g.querySelectorAll("li")].map((li) => li.textContent),
    ]);
    expect(groups).toEqual([
      ["Q - Orb of Deception", ["Damage 40 → 45", "Mana 60 → 55"]],
      ["Base stats", ["Armor 21 → 23"]],
    ]);
    // No context and no groups: an empty details block.
    expect(cards[3].querySelector(".pn-details")?.childElementCount).toBe(0);
    await click(heads[0]);
    expect(cards[0].querySelector(".pn-details")).toBeNull();
  });

  it("opens a card whose detail groups lack their lines or hold other things", async () => {
    const details = [{ title: "W" }, { title: "E", lines: ["Cost 50 → 40", 7, null] }, null];
    const odd = { patch: "25.24", champions: [change("Garen", { details } as never)] };
    const root = await open({ status: 200, body: odd });
    await click(root.querySelector(".pn-head"));
    const groups = [...root.querySelectorAll(".pn-detail")].map((g) => [
      g.querySelector("b")?.textContent,
      [...g.querySelectorAll("li")].map((li) => li.textContent),
    ]);
    expect(groups).toEqual([
      ["W", []],
      ["E", ["Cost 50 → 40"]],
      ["", []],
    ]);
  });

  it("filters the cards while the counters keep counting every change", async () => {
    const noNerfs = { ...report, champions: report.champions.filter((c) => c.verdict !== "nerf") };
    const root = await open({ status: 200, body: noNerfs });
    await click(segment(root, "Buffs"));
    expect(names(root)).toEqual(["Ahri", "Lux"]);
    await click(segment(root, "Nerfs"));
    expect(names(root)).toEqual([]);
    expect(root.querySelector(".pn-count.buff")?.textContent).toBe("2 buffs");
    await click(segment(root, "All"));
    expect(names(root)).toEqual(["Ahri", "Galio", "Lux"]);
  });

  it.each([
    [
      "a report without changes",
      { status: 200, body: { patch: "25.24", champions: [] } },
      "0 champions changed · from Riot's official patch notes",
    ],
    [
      "a report whose champions are not a list",
      { status: 200, body: { patch: "25.24", champions: { Ahri: {} } } },
      "0 champions changed · from Riot's official patch notes",
    ],
  ])("%s", async (_name, answer, expected) => {
    const root = await open(answer);
    expect(subtitle(root)).toBe(expected);
  });

  it.each([
    ["an error status", { status: 500, body: {} }],
    ["a body that is not JSON", { status: 200, text: "<html>" }],
  ])(
    "says the service could not be reached for %s, with a way to try again",
    async (_n, answer) => {
      const root = await open(answer);
      expect(root.querySelector(".stats-unreachable p")?.textContent).toBe(
        "Could not reach the statistics service.",
      );
      expect(root.querySelector(".stats-unreachable button")?.textContent).toBe("Try again");
    },
  );
});
