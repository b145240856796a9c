import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { InsightsCard, type InsightsCardProps } from "../../src/profile/insights";
import {
  deathDots,
  formatInsightClock,
  recallRows,
  recallSentence,
} from "../../src/profile/insightsModel";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import { tryAgainShownMs } from "../../src/shared/stats/tryAgain";
import type { Insights } from "../../src/shared/stats/statsTypes";
import {
  click,
  deferredAnswer,
  eachTestApart,
  segment,
  serveStats,
  settle,
  tabData,
} from "../support/tabs";

const tab = eachTestApart(Date.UTC(2026, 2, 1));

const riotId = "Faker#KR1";
const insightsPath = "/api/insights?riotId=Faker%23KR1";
const poolPath = "/api/pool/103?position=MIDDLE";

const analysis: Insights = {
  games: 12,
  deaths: [
    { x: 0, y: 0, minute: 13.99, area: "mid" },
    { x: 14900, y: 14900, minute: 14, area: "jungle" },
    { x: 7450, y: 3725, minute: 25, area: "river" as "mid" },
  ],
  deathPattern: { share: 0.414, area: "mid", phase: "early" },
  recalls: {
    first: { minute: 6.5, gold: 1350 },
    avgGold: 1420,
    opponentFirst: { minute: 5.2, gold: 1100 },
    opponentAvgGold: 1200,
    laterThanOpponent: 0.7,
  },
  matchups: [],
};

const props = (fields: Partial<InsightsCardProps> = {}): InsightsCardProps => ({
  riotId,
  main: 103,
  role: "MIDDLE",
  data: tabData(),
  ...fields,
});

async function open(
  routes: Parameters<typeof serveStats>[1],
  fields: Partial<InsightsCardProps> = {},
) {
  const served = serveStats(statsBaseUrl(), routes);
  const page = tab.mount(<InsightsCard {...props(fields)} />);
  await settle();
  return { root: page.root, paths: served.paths };
}

const text = (root: HTMLElement, selector: string) =>
  root.querySelector(selector)?.textContent ?? null;

describe("the insights texts", () => {
  it.each([
    [3.5, "3:30"],
    [3.995, "4:00"],
    [0, "0:00"],
  ])("formatInsightClock(%d) is %s", (minute, clock) => {
    expect(formatInsightClock(minute)).toBe(clock);
  });

  it("places death dots from the lower left corner and colours them by phase", () => {
    expect(deathDots(analysis)).toEqual([
      { left: 0, top: 100, phase: "early", title: "13:59 · mid lane" },
      { left: 100, top: 0, phase: "mid", title: "14:00 · the jungle" },
      { left: 50, top: 75, phase: "late", title: "25:00 · river" },
    ]);
  });

  const recalls = (fields: Partial<Insights["recalls"]>) => ({ ...analysis.recalls, ...fields });
  it.each([
    [0.6, "You back at about the same time as your lane opponent."],
    [0.4, "You back at about the same time as your lane opponent."],
    [0.61, "You go back later than your lane opponent in 61% of games."],
    [0.25, "You usually back before your lane opponent (75% of games)"],
    [0.39, "You usually back before your lane opponent (61% of games)"],
  ])("a later-back share of %d reads %j", (share, start) => {
    expect(recallSentence(recalls({ laterThanOpponent: share }))).toContain(start);
  });

  it.each([
    [1420.4, "Your average back is worth 1,420 gold."],
    [null, "Your average back is worth ? gold."],
  ])("without a comparison tells the average back (%s)", (avgGold, sentence) => {
    expect(recallSentence(recalls({ laterThanOpponent: null, avgGold }))).toBe(sentence);
  });

  it("scales the recall bars to the later first back, and never below one minute", () => {
    expect(recallRows(analysis)?.map((r) => [r.label, r.fill])).toEqual([
      ["You", 100],
      ["Lane opponents", 80],
    ]);
    const first = { minute: 0.5, gold: 300 };
    const alone = recallRows({ recalls: recalls({ first, opponentFirst: null }) });
    expect(alone?.map((r) => [r.label, r.fill])).toEqual([["You", 50]]);
  });
});

describe("InsightsCard", () => {
  it("shows where the player dies, with the pattern and the legend", async () => {
    const { root } = await open({ [insightsPath]: { status: 200, body: analysis } });
    expect(root.querySelector(".minimap")?.getAttribute("aria-label")).toBe("3 deaths on the map");
    expect(root.querySelector(".minimap img")?.getAttribute("src")).toMatch(
      /\/cdn\/15\.22\.1\/img\/map\/map11\.png$/,
    );
    const dots = [...root.querySelectorAll<HTMLElement>(".minimap .death-dot")];
    expect(dots.map((d) => [d.className, d.style.left, d.style.top])).toEqual([
      ["death-dot early", "0%", "100%"],
      ["death-dot mid", "100%", "0%"],
      ["death-dot late", "50%", "75%"],
    ]);
    expect(text(root, ".insight-big")).toBe("3");
    expect(text(root, ".insight-text .muted.small")).toBe("deaths in your last 12 games");
    expect(text(root, ".insight-text p")).toBe("41% of them were in mid lane before 14 minutes.");
    expect([...root.querySelectorAll(".dot-legend > span")].map((s) => s.textContent)).toEqual([
      " early",
      " mid",
      " late",
    ]);
  });

  it("shows the recall comparison", async () => {
    const { root } = await open({ [insightsPath]: { status: 200, body: analysis } });
    await click(segment(root, "Recalls"));
    const rows = [...root.querySelectorAll(".recall-row")];
    expect(rows.map((r) => r.textContent)).toEqual([
      "You6:30 first back · 1,350g",
      "Lane opponents5:12 first back · 1,100g",
    ]);
    expect(text(root, ".insight-recalls p")).toMatch(/^You go back later .* in 70% of games\./);
  });

  const fewGames = "Insights appear after a few Summoner's Rift games.";
  const down = "Could not reach the statistics service.";
  it.each([
    ["still loading", "Reading your recent games… the first time takes up to a minute."],
    ["null", fewGames],
    ["no games", fewGames],
    ["a 404: the service has nothing on the player", fewGames],
    ["a failure of the service", down],
    ["a body that cannot be read", down],
    ["no connection", down],
  ])("tells what is missing for an answer that is %s", async (kind, message) => {
    const answers = {
      "still loading": deferredAnswer().answer,
      null: { status: 200, body: null },
      "no games": { status: 200, body: { ...analysis, games: 0 } },
      "a 404: the service has nothing on the player": { status: 404 },
      "a failure of the service": { status: 500, body: {} },
      "a body that cannot be read": { status: 200, text: "<html>" },
      "no connection": async () => Promise.reject(new TypeError("Failed to fetch")),
    } as const;
    const { root } = await open({ [insightsPath]: answers[kind as keyof typeof answers] });
    expect(text(root, ".insights p")).toBe(message);
    // Only a failure offers to try again.
    expect(text(root, ".insights .stats-unreachable button")).toBe(
      message === down ? "Try again" : null,
    );
  });

  it("tries again on the player's click: shows the try, then its result", async () => {
    let up = false;
    const { root } = await open({
      [insightsPath]: async () =>
        up ? new Response(JSON.stringify(analysis)) : new Response("", { status: 503 }),
    });
    await click(root.querySelector(".stats-unreachable button"));
    expect(text(root, ".insights p")).toBe("Trying again to reach the statistics service…");
    expect(root.querySelector<HTMLButtonElement>(".stats-unreachable button")!.disabled).toBe(true);
    await act(() => new Promise((done) => setTimeout(done, tryAgainShownMs)));
    await settle();
    expect(text(root, ".insights p")).toMatch(
      /^Could not reach the statistics service\. Tried again at \d\d:\d\d:\d\d\.$/,
    );
    up = true;
    await click(root.querySelector(".stats-unreachable button"));
    expect(text(root, ".insight-big")).toBe("3");
  });

  it("shows each view's empty state when the analysis lacks deaths or recalls", async () => {
    const { root } = await open({ [insightsPath]: { status: 200, body: { games: 4 } } });
    expect(text(root, ".insight-big")).toBe("0");
    expect(root.querySelectorAll(".minimap .death-dot")).toHaveLength(0);
    expect(text(root, ".insight-text p")).toBe(
      "No single spot stands out: your deaths are spread across the map.",
    );
    await click(segment(root, "Recalls"));
    expect(text(root, ".insights > p")).toBe(
      "Recalls show up once a few games have been analyzed.",
    );
  });

  it.each([
    ["no first back", { first: null }],
    ["a first back without gold", { first: { minute: 7 } }],
    ["no recalls at all", undefined],
  ])("shows the recalls' empty state for %s", async (_name, recalls) => {
    const body = { ...analysis, recalls: recalls && { ...analysis.recalls, ...recalls } };
    const { root } = await open({ [insightsPath]: { status: 200, body } });
    await click(segment(root, "Recalls"));
    expect(text(root, ".insights > p")).toBe(
      "Recalls show up once a few games have been analyzed.",
    );
  });

  it("keeps the old insights while a new Riot ID is read, and drops a stale answer", async () => {
    const first = deferredAnswer();
    const second = deferredAnswer();
    serveStats(statsBaseUrl(), {
      "/api/insights?riotId=A%231": { status: 200, body: analysis },
      "/api/insights?riotId=B%232": first.answer,
      "/api/insights?riotId=C%233": second.answer,
    });
    const page = tab.mount(<InsightsCard {...props({ riotId: "A#1" })} />);
    await settle();
    const root = page.root;
    const show = (id: string) =>
      act(() => render(<InsightsCard {...props({ riotId: id })} />, root));
    show("B#2");
    await settle();
    expect(text(root, ".insight-big")).toBe("3");
    show("C#3");
    second.resolve({ ...analysis, games: 0 });
    await settle();
    first.resolve({ ...analysis, deaths: [] });
    await settle();
    expect(text(root, ".insights > p")).toBe("Insights appear after a few Summoner's Rift games.");
  });
});

describe("the Pool view", () => {
  const pool = {
    weakTo: [
      { opponentId: 238, winRate: 0.43 },
      { opponentId: 999, winRate: 0.4 },
    ],
    picks: [
      { championId: 99, score: 0.561 },
      { championId: 998, score: 0.52 },
    ],
  };

  it("lists the losing matchups and the picks that do best into them", async () => {
    const { root, paths } = await open({ [poolPath]: { status: 200, body: pool } });
    await click(segment(root, "Pool"));
    expect(paths()).toContain(poolPath);
    expect(text(root, ".pool-weak > .muted")).toBe("Ahri struggles into");
    const weak = [...root.querySelectorAll<HTMLElement>(".pool-weak-one")];
    const weakRow = (w: HTMLElement) => [w.title, w.querySelector("img")?.alt, w.textContent];
    expect(weak.map(weakRow)).toEqual([
      ["43% win rate", "Zed", "43%"],
      ["40% win rate", undefined, "40%"],
    ]);
    const picks = [...root.querySelectorAll<HTMLElement>(".pool-picks li")];
    const pickRow = (li: HTMLElement) => [
      li.querySelector("img") !== null,
      text(li, ".pool-name"),
      text(li, ".cs-num b"),
    ];
    expect(picks.map(pickRow)).toEqual([
      [true, "Lux", "56%"],
      [false, "", "52%"],
    ]);
  });

  it("lists every losing matchup and every pick in the order received", async () => {
    const many = (n: number, entry: (i: number) => object) =>
      Array.from({ length: n }, (_, i) => entry(i));
    const body = {
      weakTo: many(15, (i) => ({ opponentId: i === 14 ? 238 : 900 + i, winRate: 0.4 })),
      picks: many(14, (i) => ({ championId: i === 13 ? 99 : 800 + i, score: 0.5 })),
    };
    const { root } = await open({ [poolPath]: { status: 200, body } });
    await click(segment(root, "Pool"));
    const weak = [...root.querySelectorAll(".pool-weak-one")];
    expect(weak).toHaveLength(15);
    expect(weak[14].querySelector("img")?.alt).toBe("Zed");
    const picks = [...root.querySelectorAll<HTMLElement>(".pool-picks li")];
    expect(picks).toHaveLength(14);
    expect(text(picks[13], ".pool-name")).toBe("Lux");
  });

  it.each([
    ["no main champion", { main: null }],
    ["no main role", { role: "" }],
  ])("asks nothing with %s", async (_name, fields) => {
    const { root, paths } = await open({ [poolPath]: { status: 200, body: pool } }, fields);
    await click(segment(root, "Pool"));
    expect(paths().filter((p) => p.startsWith("/api/pool"))).toEqual([]);
    expect(text(root, ".insights > p")).toBe(
      "Play a few games in one role and pool advice appears here.",
    );
  });

  const noAdvice = "Play a few games in one role and pool advice appears here.";
  it.each([
    ["a failed request", 103, { status: 500, body: {} }, "Could not reach the statistics service."],
    ["no answer", 103, { status: 404 }, noAdvice],
    ["a champion unknown to the game data", 4242, { status: 200, body: pool }, noAdvice],
    [
      "no losing matchup",
      103,
      { status: 200, body: { weakTo: [], picks: [] } },
      "Ahri doesn't have a clearly losing matchup in mid right now.",
    ],
  ])("tells the player about %s", async (_name, main, answer, message) => {
    const { root } = await open({ [`/api/pool/${main}?position=MIDDLE`]: answer }, { main });
    await click(segment(root, "Pool"));
    expect(text(root, ".insights p")).toBe(message);
  });

  it("names a role outside the five as this role, and tells when no pick has games", async () => {
    const { root } = await open(
      { "/api/pool/103?position=ARAM": { status: 200, body: { weakTo: [], picks: [] } } },
      { role: "ARAM" },
    );
    await click(segment(root, "Pool"));
    expect(text(root, ".insights > p")).toBe(
      "Ahri doesn't have a clearly losing matchup in this role right now.",
    );
    tab.unmount();
    const noPicks = { status: 200, body: { ...pool, picks: [] } };
    const { root: again } = await open({ [poolPath]: noPicks });
    await click(segment(again, "Pool"));
    expect(text(again, ".insight-pool > p")).toBe(
      "No champion has enough games into those matchups yet.",
    );
  });

  it("opens while the insights load, and switching back shows their loading text", async () => {
    const { root } = await open({
      [insightsPath]: deferredAnswer().answer,
      [poolPath]: { status: 200, body: pool },
    });
    await click(segment(root, "Pool"));
    expect(root.querySelector(".insight-pool")).not.toBeNull();
    await click(segment(root, "Deaths"));
    expect(text(root, ".insights > p")).toBe(
      "Reading your recent games… the first time takes up to a minute.",
    );
  });
});
