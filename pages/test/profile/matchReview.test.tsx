import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MatchReview } from "../../src/profile/matchReview";
import {
  deathTrackPlace,
  formatClock,
  killerText,
  meterWidth,
  objectiveShares,
  parseClock,
  reviewTiles,
  readBreakdown,
} from "../../src/profile/matchReviewModel";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import { tryAgainShownMs } from "../../src/shared/stats/tryAgain";
import type { Breakdown, MatchFacts } from "../../src/shared/stats/matchTypes";
import fixture from "../fixtures/match-review.json";
import { type FetchAnswer, fetchRoutes } from "../support/fetchRoutes";
import { type Mounted, mount, tabData } from "../support/tabs";

const matchId = "EUW1_7001";
const riotId = "Hide on bush#KR1";
const matchPath = `/api/match/${matchId}`;
const breakdownPath = `/api/breakdown?matchId=${matchId}&riotId=Hide%20on%20bush%23KR1`;
const reviewPath = `${breakdownPath}&review=1`;

const baseBreakdown = fixture.breakdown as unknown as Breakdown;
const withReview = { ...baseBreakdown, review: fixture.review } as unknown as Breakdown;
const board = { durationMin: 26.4, teams: [] };

let page: Mounted | undefined;
let asked: string[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
});

afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const ok = (body: unknown): FetchAnswer => ({ status: 200, body });
const notYet: FetchAnswer = { status: 404, body: null };
const broken: FetchAnswer = { status: 500, body: null };

/** Answers each path from its list in turn; the last answer repeats. */
function serve(lists: Record<string, FetchAnswer[]>) {
  const base = statsBaseUrl();
  const table: Record<string, FetchAnswer> = {};
  for (const [path, answers] of Object.entries(lists)) {
    let next = 0;
    table[base + path] = (url, init) => {
      const answer = answers[Math.min(next++, answers.length - 1)];
      if (typeof answer === "function") return answer(url, init);
      return Promise.resolve(new Response(JSON.stringify(answer.body), { status: answer.status }));
    };
  }
  const fake = fetchRoutes(table);
  asked = fake.urls;
  vi.stubGlobal("fetch", vi.fn(fake.fetch));
}

const count = (path: string) => asked.filter((u) => u === statsBaseUrl() + path).length;

/** Lets the answers arrive, after moving the clock on by `ms`. */
async function pass(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  for (let i = 0; i < 4; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

async function open(lists: Record<string, FetchAnswer[]>, onBack = () => {}) {
  serve(lists);
  page = mount(<MatchReview matchId={matchId} riotId={riotId} data={tabData()} onBack={onBack} />);
  await pass();
  return page.root;
}

const text = (root: HTMLElement, selector: string) =>
  root.querySelector(selector)?.textContent ?? null;
const texts = (root: HTMLElement, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => e.textContent);

const pendingText =
  "Riot hasn't published this match yet. It usually takes a minute or two after the game " +
  "ends; this page checks again on its own.";

describe("the review's loops", () => {
  it("waits while the match is unpublished, then shows it and asks for its review", async () => {
    const root = await open({
      [matchPath]: [ok(board)],
      [breakdownPath]: [notYet, notYet, notYet, ok(baseBreakdown)],
      [reviewPath]: [ok(withReview)],
    });
    expect(text(root, ".bd-waiting p")).toBe(pendingText);
    await pass(30_000);
    await pass(30_000);
    expect(count(breakdownPath)).toBe(3);
    expect(text(root, ".bd-waiting p")).toBe(pendingText);
    await pass(30_000);
    expect(count(breakdownPath)).toBe(4);
    expect(root.querySelector(".bd-hero")).not.toBeNull();
    expect(count(reviewPath)).toBe(1);
    expect(text(root, ".review-headline")).toBe(fixture.review.headline);
    await pass(120_000);
    expect([count(breakdownPath), count(reviewPath)]).toEqual([4, 1]);
  });

  it("asks every 30 s for as long as the page is shown, and not once it is left", async () => {
    const root = await open({ [matchPath]: [ok(board)], [breakdownPath]: [notYet] });
    // An hour of answers of not yet: the page still waits and says so.
    for (let i = 0; i < 120; i++) await pass(30_000);
    expect(count(breakdownPath)).toBe(121);
    expect(text(root, ".bd-waiting p")).toBe(pendingText);
    page!.unmount();
    page = undefined;
    await pass(300_000);
    expect(count(breakdownPath)).toBe(121);
  });

  it("stops at a failed breakdown, says the service could not be reached, and tries again on a click", async () => {
    const root = await open({
      [matchPath]: [ok(board)],
      [breakdownPath]: [broken, ok(withReview)],
    });
    expect(text(root, ".bd-waiting p")).toBe("Could not reach the statistics service.");
    await pass(120_000);
    expect(count(breakdownPath)).toBe(1);
    act(() => (root.querySelector(".bd-waiting .stats-unreachable button") as HTMLElement).click());
    await pass(tryAgainShownMs);
    expect(count(breakdownPath)).toBe(2);
    expect(root.querySelector(".bd-waiting")).toBeNull();
    expect(text(root, ".bd-hero")).not.toBeNull();
  });

  it("takes a breakdown without facts for a failure", async () => {
    const root = await open({ [matchPath]: [ok(board)], [breakdownPath]: [ok({ facts: "x" })] });
    expect(text(root, ".bd-waiting p")).toMatch(/^Couldn't load this match/);
  });

  it("asks for the scoreboard every 10 s after a failure and 30 s while unpublished", async () => {
    const root = await open({
      [matchPath]: [broken, broken, notYet, ok(board)],
      [breakdownPath]: [ok(withReview)],
    });
    expect(text(root, ".bd-hero")).not.toBeNull();
    expect(texts(root, ".card p.muted")).toContain("Loading the scoreboard from Riot…");
    await pass(10_000);
    expect(count(matchPath)).toBe(2);
    await pass(10_000);
    expect(count(matchPath)).toBe(3);
    await pass(29_000);
    expect(count(matchPath)).toBe(3);
    await pass(1_000);
    expect(count(matchPath)).toBe(4);
    expect(texts(root, ".card p.muted")).not.toContain("Loading the scoreboard from Riot…");
    await pass(60_000);
    expect(count(matchPath)).toBe(4);
  });

  it("cancels both timers when the page is left", async () => {
    await open({ [matchPath]: [broken], [breakdownPath]: [notYet] });
    page?.unmount();
    page = undefined;
    await pass(300_000);
    expect([count(matchPath), count(breakdownPath)]).toEqual([1, 1]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("does not ask again for a review the breakdown already holds", async () => {
    const root = await open({ [matchPath]: [ok(board)], [breakdownPath]: [ok(withReview)] });
    expect(count(reviewPath)).toBe(0);
    expect(root.querySelector(".spinner")).toBeNull();
  });

  it("shows the spinner while the review is written", async () => {
    let answer!: (r: Response) => void;
    const waiting: FetchAnswer = () => new Promise((resolve) => (answer = resolve));
    const root = await open({
      [matchPath]: [ok(board)],
      [breakdownPath]: [ok(baseBreakdown)],
      [reviewPath]: [waiting],
    });
    expect(text(root, ".review-loading")).toBe("Writing your review… this takes up to a minute.");
    answer(new Response(JSON.stringify(withReview), { status: 200 }));
    await pass();
    expect(root.querySelector(".spinner")).toBeNull();
    expect(text(root, ".review-focus")).toBe(`Focus next game${fixture.review.focusNext}`);
  });

  it.each([
    [
      "a second answer without review",
      "refused",
      ok({ ...baseBreakdown, reviewStatus: "daily-limit" }),
      "Today's written reviews are used up. The facts below are still complete.",
    ],
    ["a failed second request", "refused", broken, "No written review for this game."],
    ["an absent status", undefined, broken, "No written review."],
    ["an unknown status", "toString", broken, "No written review."],
  ])("tells %s", async (_name, firstStatus, second, message) => {
    const first = { ...baseBreakdown, reviewStatus: firstStatus };
    const root = await open({
      [matchPath]: [ok(board)],
      [breakdownPath]: [ok(first)],
      [reviewPath]: [second],
    });
    expect(text(root, ".review > p.muted")).toBe(message);
    await pass(120_000);
    expect(count(reviewPath)).toBe(1);
  });

  it("runs the back action from both back buttons", async () => {
    const onBack = vi.fn();
    const root = await open({ [matchPath]: [ok(board)], [breakdownPath]: [notYet] }, onBack);
    act(() => (root.querySelector(".bd-waiting button") as HTMLElement).click());
    page!.unmount();
    page = undefined;
    const reviewed = { [matchPath]: [ok(board)], [breakdownPath]: [ok(withReview)] };
    const full = await open(reviewed, onBack);
    const back = full.querySelector<HTMLElement>('button[aria-label="Back to matches"]');
    act(() => back!.click());
    expect(onBack).toHaveBeenCalledTimes(2);
  });
});

describe("the review page", () => {
  async function show(fields: Partial<MatchFacts> = {}, extra: Partial<Breakdown> = {}) {
    const breakdown = { ...withReview, ...extra, facts: { ...withReview.facts, ...fields } };
    return open({ [matchPath]: [ok(board)], [breakdownPath]: [ok(breakdown)] });
  }

  it("draws the hero with the result, chips and KDA", async () => {
    const root = await show();
    expect(root.querySelector(".bd-hero")?.className).toBe("bd-hero win");
    expect(text(root, ".bd-result")).toBe("Victory");
    expect(text(root, "h1.bd-title")).toBe("Ahri");
    expect(texts(root, ".bd-chips > span")).toEqual(["Ranked Solo", "Mid", "26 min", "vs  Zed"]);
    expect(text(root, ".bd-kda-line")).toBe("8 / 3 / 11");
    expect(text(root, ".bd-kda-sub")).toBe("6.3 KDA");
  });

  it.each([
    [
      "an unknown queue and position",
      { queueId: 0, position: "ARAM" },
      ["Custom", "26 min", "vs  Zed"],
    ],
    [
      "an opponent unknown to the game data",
      { opponent: { id: 4242, name: "Nobody" } },
      ["Ranked Solo", "Mid", "26 min"],
    ],
  ])("leaves out what is not known: %s", async (_name, fields, chips) => {
    const root = await show(fields as Partial<MatchFacts>);
    expect(texts(root, ".bd-chips > span")).toEqual(chips);
  });

  it("has neither splash nor icon for a champion the game data do not know", async () => {
    const root = await show({ champion: { id: 4242, name: "Newcomer" } });
    expect(root.querySelector(".bd-splash, .bd-champ")).toBeNull();
    expect(text(root, "h1.bd-title")).toBe("Newcomer");
  });

  it("computes KDA over one death when there were none", async () => {
    const root = await show({ stats: { ...withReview.facts.stats, deaths: 0 } });
    expect(text(root, ".bd-kda-sub")).toBe("19.0 KDA");
  });

  it("shows the tiles, the lane one naming the opponent", async () => {
    const root = await show();
    const tiles = [...root.querySelectorAll(".bd-stats .stat-tile")];
    expect(tiles.map((t) => [t.className, t.querySelector(".stat-label")?.textContent])).toEqual([
      ["stat-tile", "Kill participation"],
      ["stat-tile", "CS"],
      ["stat-tile", "Damage"],
      ["stat-tile", "Vision"],
      ["stat-tile good", "Lane at 10 min"],
    ]);
    expect(texts(root, ".bd-stats .stat-value")).toEqual(["62%", "212", "24,310", "27", "+12 CS"]);
    expect(texts(root, ".bd-stats .stat-sub")).toEqual([
      "8 per minute",
      "31% of your team",
      "11 wards · 3 control",
      "+380 gold vs Zed",
    ]);
  });

  it.each([
    ["no lane figures", { lane: null }, 4, null],
    ["no opponent", { opponent: null }, 5, "+380 gold"],
    ["an even lane", { lane: { cs10: 70, oppCs10: 80, goldDiff10: 0 } }, 5, "0 gold vs Zed"],
  ])("reads the lane tile with %s", async (_name, fields, tiles, sub) => {
    const facts = { ...(withReview.facts as MatchFacts), ...(fields as Partial<MatchFacts>) };
    const list = reviewTiles(facts);
    expect(list).toHaveLength(tiles);
    if (sub !== null) expect(list[4]).toMatchObject({ sub, tone: "good" });
  });

  it("draws meters of 2 % at least and full at most", () => {
    expect([0, -1, 0.5, 1.2].map(meterWidth)).toEqual([2, 2, 50, 100]);
    const facts = { ...(withReview.facts as MatchFacts) };
    facts.stats = { ...facts.stats, killParticipation: 0, csPerMin: 12 };
    const widths = reviewTiles(facts).map((t) => t.meter === undefined || meterWidth(t.meter));
    expect(widths).toEqual([2, 100, 31, true, true]);
  });

  it("lists the habits with their counts", async () => {
    const root = await show();
    expect(texts(root, ".habits li")).toEqual([
      "You place your first control ward after 12 minutes.3/5",
      "You stay in lane with low health after a won trade.2/5",
    ]);
    expect(root.querySelector(".habit-count")?.getAttribute("title")).toBe(
      "3 of the last 5 reviewed games",
    );
    const none = await show({}, { habits: [] });
    expect(text(none, ".bd-pair p.muted")).toMatch(/^Habits show up after a few reviewed games/);
  });

  it("shows what hurt always, and what helped only when there is some", async () => {
    const review = { ...fixture.review, helped: [], hurt: [] };
    const root = await show({}, { review } as Partial<Breakdown>);
    expect(texts(root, ".review-col h3")).toEqual(["What hurt"]);
    page?.unmount();
    const full = await show();
    expect(texts(full, ".review-col h3")).toEqual(["What hurt", "What helped"]);
    expect(texts(full, ".review-col.helped .review-point b")).toEqual([
      "Grouping for dragon at 12 minutes",
    ]);
  });

  it("renders the service's texts as text, never as markup", async () => {
    const markup = '<img src="x" onerror="alert(1)"><b>bold</b>';
    const hurt = [{ point: markup, evidence: markup }];
    const review = { ...fixture.review, headline: markup, hurt };
    const root = await show(
      { deaths: [{ ...withReview.facts.deaths[0], killer: markup, area: markup }] },
      { review, habits: [{ flag: "x", text: markup, games: 1, of: 2 }] } as Partial<Breakdown>,
    );
    expect(text(root, ".review-headline")).toBe(markup);
    expect(root.querySelector(".review img, .habits img, .death-list img, .review b b")).toBeNull();
  });

  it("prints the turning point with its events and draws the gold chart", async () => {
    const root = await show();
    expect(text(root, ".turning-line")).toBe(
      "Turning point · 11:00–13:00 Team gold +900 → +2,900 · Took Dragon, won a fight 3–1",
    );
    expect(root.querySelector(".turning-dot")?.className).toBe("turning-dot win");
    expect(root.querySelector(".bd-gold .turning-band")).not.toBeNull();
  });

  it("has no turning line for a flat game", async () => {
    const goldCurve = [0, 1, 2, 3].map((minute) => ({ minute, team: 0, lane: null }));
    const root = await show({ goldCurve });
    expect(root.querySelector(".turning-line")).toBeNull();
    expect(root.querySelector(".bd-gold .gold-chart")).not.toBeNull();
  });

  it("lists the deaths on a track and below it, with the notes", async () => {
    const root = await show();
    expect(text(root, ".bd-deaths .bd-count")).toBe("3");
    expect(texts(root, ".death-list li")).toEqual([
      "4:12Zed (solo)mid",
      "5:02Lee Sin + 1 moremid1 lvl down",
      "18:40Jinx + 2 morebot2 lvl down",
    ]);
    expect(texts(root, ".death-track-label")).toEqual(["0:00", "26:00"]);
    expect(text(root, ".bd-note.bad")).toBe("Lost while you were deadDragon (18:55)");
    expect(text(root, ".bd-note:not(.bad)")).toBe("Unspent gold1,850g from 15:10 to 16:40");
  });

  it("tells a game without deaths, and still shows the unspent gold", async () => {
    const root = await show({ deaths: [], objectivesLostWhileDead: [] });
    expect(text(root, ".bd-deaths .bd-count")).toBe("0");
    expect(text(root, ".bd-deaths > p.muted")).toBe("You didn't die this game.");
    expect(root.querySelector(".death-track")).toBeNull();
    expect(root.querySelector(".bd-deaths .bd-note")).not.toBeNull();
  });

  it("keys deaths by their place, so two at the same time both show", async () => {
    const twin = withReview.facts.deaths[0];
    const root = await show({ deaths: [twin, { ...twin, killer: "Lux" }] });
    expect(texts(root, ".death-what")).toEqual(["Zed (solo)", "Lux (solo)"]);
  });

  it("shares each objective bar by the two counts, leaving 0 to 0 empty", async () => {
    const root = await show();
    const rows = [...root.querySelectorAll(".obj-row")];
    expect(rows.map((r) => r.textContent)).toEqual([
      "92Towers",
      "31Dragons",
      "42Voidgrubs",
      "10Heralds",
      "10Barons",
    ]);
    const empty = await show({
      objectives: {
        ally: { ...withReview.facts.objectives.ally, barons: 0 },
        enemy: withReview.facts.objectives.enemy,
      },
    });
    const barons = [...empty.querySelectorAll(".obj-row")].at(-1)!;
    expect(barons.querySelectorAll(".obj-bar > span")).toHaveLength(0);
    expect(objectiveShares(9, 3)).toEqual({ ally: 75, enemy: 25 });
  });

  it("draws a breakdown whose facts lack most fields", async () => {
    const root = await open({
      [matchPath]: [ok(board)],
      [breakdownPath]: [ok({ facts: { champion: { id: 103, name: "Ahri" } } })],
    });
    expect(text(root, "h1.bd-title")).toBe("Ahri");
    expect(text(root, ".bd-deaths .bd-count")).toBe("0");
    expect(text(root, ".review > p.muted")).toBe("No written review.");
  });
});

describe("review texts", () => {
  it.each([
    ["4:12", 4.2],
    ["7", 7],
    ["0:30", 0.5],
    ["soon", 0],
    ["", 0],
    [null, 0],
  ])("parseClock(%j) is %d", (time, minutes) => {
    expect(parseClock(time)).toBeCloseTo(minutes, 9);
  });

  it.each([
    [14.5, "14:30"],
    [3.995, "4:00"],
    [59.999, "60:00"],
  ])("formatClock(%d) is %s", (minutes, clock) => {
    expect(formatClock(minutes)).toBe(clock);
  });

  it.each([
    ["18:40", 26.4, ((18 + 40 / 60) / 26.4) * 100],
    ["40:00", 26.4, 100],
    ["0:30", 0.5, 50],
    ["garbled", 26.4, 0],
  ])("places a death at %s of %d minutes", (time, duration, place) => {
    expect(deathTrackPlace(time, duration)).toBeCloseTo(place, 9);
  });

  it.each([
    [1, "Zed (solo)"],
    [0, "Zed (solo)"],
    [3, "Zed + 2 more"],
  ])("names the killer of a death with %d enemies", (enemiesInvolved, text) => {
    expect(killerText({ ...withReview.facts.deaths[0], enemiesInvolved })).toBe(text);
  });

  it("gives no breakdown for an answer without facts", () => {
    expect([readBreakdown(null), readBreakdown([]), readBreakdown({ facts: null })]).toEqual([
      null,
      null,
      null,
    ]);
  });
});
