import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import type { BuildPanelData } from "../../src/advisor/panelData";
import type { PurchasePlan } from "../../src/advisor/purchasePlan";
import type { SlotOption } from "../../src/advisor/slotOptions";
import type { SpikeAlert } from "../../src/advisor/spikeWatch";
import { BuildPanel, newPickMs, useNewPick } from "../../src/advisor/buildPanel";
import { championOrUnknown, unknownChampionIcon } from "../../src/shared/game/champions";
import { fake } from "../fakeHost";
import { fixtureData } from "../fixtures/advisorFixtures";
import { renderHook } from "../renderHook";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const data = fixtureData();
const champ = (id: string) => data.champions[id];

function option(id: string, fields: Partial<SlotOption> = {}): SlotOption {
  const name = data.items[id].name;
  return {
    id,
    name,
    games: 100,
    winRate: 0.5234,
    pickRate: 0.21,
    score: 61.25,
    reasons: [],
    ...fields,
  };
}

const target = {
  id: "3135",
  name: "Void Staff",
  cost: 3000,
  score: 60,
  reasons: [],
  affordable: false,
};

/** A panel of the mid game: Ahri in the middle lane against Zed, slot 2. */
function panelOf(fields: Partial<BuildPanelData> = {}): BuildPanelData {
  return {
    champion: champ("Ahri"),
    slot: 2,
    tab: "general",
    vs: champ("Zed"),
    enemies: ["DrMundo", "Warwick", "Zed", "Caitlyn", "Lulu"].map(champ),
    source: "slot",
    games: 420,
    mains: 11,
    options: [option("3135"), option("3089")],
    next: null,
    tags: [],
    objectives: { drakes: { ally: 0, enemy: 0 } },
    skills: null,
    starters: null,
    teamGold: { ally: 30000, enemy: 28000 },
    spikes: [],
    ...fields,
  };
}

const container = document.createElement("div");
document.body.append(container);

function show(panel: BuildPanelData, props: { newPick?: string | null; embedded?: boolean } = {}) {
  const { newPick = null, embedded } = props;
  act(() =>
    render(
      <BuildPanel panel={panel} data={data} newPick={newPick} embedded={embedded} />,
      container,
    ),
  );
}

const $ = (selector: string) => container.querySelector<HTMLElement>(selector);
const $$ = (selector: string) => [...container.querySelectorAll<HTMLElement>(selector)];
const text = (selector: string) => $(selector)?.textContent ?? null;

beforeEach(() => {
  fake.reset();
  localStorage.clear();
});

afterEach(() => {
  act(() => render(null, container));
  vi.useRealTimers();
});

describe("BuildPanel: game row", () => {
  it.each([
    ["0 against 0", { ally: 0, enemy: 0 }, "+0.0k", "up", ["1", "1"]],
    ["a 2.5k lead", { ally: 12500, enemy: 10000 }, "+2.5k", "up", ["12500", "10000"]],
    ["a deficit of 1234", { ally: 10000, enemy: 11234 }, "\u22121.2k", "down", ["10000", "11234"]],
  ])("%s shows %s", (_name, teamGold, lead, tone, split) => {
    show(panelOf({ teamGold }));
    expect(text(".bp-gold-lead")).toBe(lead);
    expect($(".bp-gold-lead")!.classList.contains(tone)).toBe(true);
    expect($$(".bp-gold-bar > span").map((s) => s.style.flexGrow)).toEqual(split);
  });

  it("titles the gold bar with both teams' gold", () => {
    show(panelOf({ teamGold: { ally: 12345, enemy: 0 } }));
    expect($(".bp-gold-bar")!.title).toBe("Item gold: your team 12.3k, enemy 0.0k");
  });

  it.each([
    ["no drake taken", { drakes: { ally: 0, enemy: 0 } }, null],
    ["two for the team", { drakes: { ally: 2, enemy: 0 } }, "2-0 drakes"],
    ["off Summoner's Rift", null, null],
  ])("drakes: %s", (_name, objectives, shown) => {
    show(panelOf({ objectives }));
    expect(text(".bp-drakes")).toBe(shown);
  });
});

describe("BuildPanel: cards", () => {
  const potion = { id: "2003", name: "Health Potion" };
  const ring = { id: "1056", name: "Doran's Ring" };
  it.each([
    [
      "one item and two potions from game statistics",
      { items: [ring, potion, potion], source: "games" as const, games: 1234, winRate: 0.6 },
      "Doran's Ring + 2× Health Potion",
      "60.0% WR · 1,234 games",
    ],
    [
      "the standard start",
      { items: [ring, potion], source: "standard" as const },
      "Doran's Ring + Health Potion",
      "Standard start for your role",
    ],
  ])("starting items: %s", (_name, starters, names, line) => {
    const next: PurchasePlan = { target, action: "complete", buy: target, remaining: 0, short: 0 };
    show(panelOf({ starters, next }));
    expect(text(".bp-next-label")).toBe("Start with");
    expect(text(".bp-next-name")).toBe(names);
    expect(text(".bp-next-line")).toBe(line);
    const icons = $$(".bp-start-icons img").map((i) => i.title);
    expect(icons).toEqual(starters.items.map((i) => i.name));
  });

  const jewel = { id: "4630", name: "Blighting Jewel", cost: 1100 };
  it.each([
    [
      "completing the target",
      { target, action: "complete", buy: { ...target, cost: 2150 }, remaining: 2150, short: 0 },
      ["Buy now", "Void Staff", "2,150g"],
      false,
    ],
    [
      "a component",
      { target, action: "component", buy: jewel, remaining: 3000, short: 0 },
      ["Buy now", "Blighting Jewel", "1,100g · toward Void Staff"],
      false,
    ],
    [
      "saving for a component",
      { target, action: "save", buy: null, saveFor: jewel, remaining: 3000, short: 300 },
      ["Save for", "Blighting Jewel", "1,100g · 300g to go · toward Void Staff"],
      true,
    ],
  ] as [string, PurchasePlan, string[], boolean][])("next purchase: %s", (_, next, lines, save) => {
    show(panelOf({ next }));
    const shown = [text(".bp-next-label"), text(".bp-next-name"), text(".bp-next-line")];
    expect(shown).toEqual(lines);
    expect($(".bp-next")!.classList.contains("save")).toBe(save);
    expect(text(".bp-section")).toBe("Building toward");
  });

  it("shows no card without starters and plan, and labels the list Best items", () => {
    show(panelOf());
    expect($(".bp-next")).toBeNull();
    expect(text(".bp-section")).toBe("Best items");
  });
});

describe("BuildPanel: options, source line, footer", () => {
  it("shows rates, score and the badge on the first row only", () => {
    const reasons = ["Armor", "Magic"];
    show(panelOf({ options: [option("3135", { reasons }), option("3089")] }));
    const rows = $$(".bp-options li");
    expect(rows.map((r) => r.querySelector(".bp-option-name")!.textContent)).toEqual([
      "Void Staff",
      "Rabadon's Deathcap",
    ]);
    expect(rows[0].classList.contains("best")).toBe(true);
    expect(rows[0].title).toBe("Armor · Magic");
    expect(rows[1].hasAttribute("title")).toBe(false);
    expect(rows[0].querySelector(".bp-option-figures")!.textContent).toBe("52.3% WR 21.0% PR");
    expect(rows[0].querySelector(".bp-score-value")!.textContent).toBe("61.3");
    expect($$(".bp-badge").map((b) => b.textContent)).toEqual(["BEST"]);
  });

  it("marks a first option in progress", () => {
    show(panelOf({ options: [option("3135", { inProgress: true }), option("3089")] }));
    expect($$(".bp-badge").map((b) => [b.textContent, b.classList.contains("started")])).toEqual([
      ["IN PROGRESS", true],
    ]);
  });

  it.each([
    ["otp", "No one-trick games recorded for this champion yet."],
    ["general", "Not enough games recorded for this slot yet."],
    ["vs", "Not enough games recorded for this slot yet."],
  ])("with no options in tab %s says so, with no section label", (tab, line) => {
    show(panelOf({ tab, options: [] }));
    expect(text(".bp-empty")).toBe(line);
    expect($(".bp-section")).toBeNull();
    expect($(".bp-options")).toBeNull();
  });

  it.each([
    ["general", "slot", 11, "Meta build · Slot 2"],
    ["vs", "final", 11, "Matchup build · from final builds (slot data still collecting)"],
    ["otp", "slot", 11, "One-trick build · Slot 2 · 11 mains"],
    ["otp", "none", 0, "Not enough games for a build yet (needs 30)"],
    ["otp", "none", 3, "Not enough games for a build yet (needs 30) · 3 mains"],
    ["__proto__", "slot", 0, "Meta build · Slot 2"],
  ] as const)("tab %s, source %s, %i mains: %s", (tab, source, mains, line) => {
    show(panelOf({ tab, source, mains }));
    expect(text(".bp-champ-line")).toBe(line);
  });

  it.each([
    [1, 0, 1, "1/6"],
    [3, 2, 3, "3/6"],
    [6, 5, 6, "6/6"],
  ])("slot %i: %i segments done, the current one, and %s", (slot, done, current, label) => {
    show(panelOf({ slot }));
    const segments = $$(".bp-slots > span");
    expect(segments).toHaveLength(6);
    expect(segments.filter((s) => s.classList.contains("done"))).toHaveLength(done);
    expect(segments.findIndex((s) => s.classList.contains("current"))).toBe(current - 1);
    expect($(".bp-slots")!.getAttribute("aria-label")).toBe(`Build slot ${slot} of 6`);
    expect(text(".bp-footer .muted")).toBe(label);
  });
});

describe("BuildPanel with the statistics service down, empty or answering", () => {
  // The started item the player holds parts of stays first whatever the service says.
  const started = option("3135", { inProgress: true, games: 0, winRate: 0, pickRate: 0, score: 0 });
  it.each([
    [
      "down",
      { source: "none", statsUnreachable: true, options: [] },
      "Could not reach the statistics service.",
      "Item options show once it answers; Brindleway keeps trying.",
    ],
    [
      "empty",
      { source: "none", options: [] },
      "Not enough games for a build yet (needs 30)",
      "Not enough games recorded for this slot yet.",
    ],
    ["ok", { source: "slot" }, "Meta build · Slot 2", null],
  ] as [string, Partial<BuildPanelData>, string, string | null][])(
    "%s: the source line and the options say so",
    (_name, fields, line, empty) => {
      show(panelOf({ tab: "general", ...fields }));
      expect(text(".bp-champ-line")).toBe(line);
      expect(text(".bp-empty")).toBe(empty);
    },
  );

  it("shows a started item without figures or score when no games stand behind it", () => {
    show(panelOf({ source: "none", statsUnreachable: true, options: [started] }));
    expect(text(".bp-champ-line")).toBe("Could not reach the statistics service.");
    const row = $(".bp-options li")!;
    expect(row.querySelector(".bp-option-name")?.textContent).toBe(data.items["3135"].name);
    expect(row.querySelector(".bp-option-figures")?.textContent).toBe("no games recorded");
    expect(row.querySelector(".bp-wr")).toBeNull();
    expect(row.querySelector(".bp-score-value")).toBeNull();
    expect(row.querySelector(".bp-badge")?.textContent).toBe("IN PROGRESS");
    expect(row.textContent).not.toMatch(/0\.0/);
  });
});

describe("BuildPanel in other modes", () => {
  const arena = { name: "Arena", advice: false, statistics: false, teams: false };
  const urf = { name: "URF", advice: true, statistics: false, teams: true };

  it("in Arena shows the enemies and says there is no build: no gold, card, tabs or options", () => {
    const next = { action: "buy", buy: target, target, short: 0 } as unknown as PurchasePlan;
    show(panelOf({ mode: arena, next, tags: [{ label: "AP heavy", kind: "ap" }] as never }));
    expect(text(".bp-empty")).toBe("No build advice in Arena: its items and rules are its own.");
    for (const part of [
      ".bp-game",
      ".bp-tabs",
      ".bp-next",
      ".bp-options",
      ".bp-tags",
      ".bp-footer",
    ]) {
      expect($(part)).toBeNull();
    }
    expect($$(".bp-enemy")).toHaveLength(5);
  });

  it("in URF says where no statistics stand, with no build tabs", () => {
    show(panelOf({ mode: urf, source: "none", options: [] }));
    const line = "No build statistics for URF games: nothing is taken from ranked games.";
    expect([text(".bp-champ-line"), text(".bp-empty")]).toEqual([line, line]);
    expect($(".bp-tabs")).toBeNull();
    expect($(".bp-game")).not.toBeNull();
  });

  it("shows an enemy the static data does not know with a plain placeholder", () => {
    const stranger = championOrUnknown(
      { championName: "Newcomer", rawChampionName: "game_character_displayname_Newcomer" },
      data,
    );
    show(panelOf({ enemies: [champ("Zed"), stranger] }));
    const icons = $$(".bp-enemy img");
    expect(icons.map((img) => img.getAttribute("alt"))).toEqual(["Zed", "Newcomer"]);
    expect(icons[1].getAttribute("src")).toBe(unknownChampionIcon);
    expect(icons[0].getAttribute("src")).not.toBe(unknownChampionIcon);
  });
});

describe("BuildPanel: skills, alerts, notice, tags", () => {
  const skills = { start: "QWE", maxOrder: ["Q", "E", "W"], winRate: 0.52, games: 1800 };
  it("shows the order, then the next skill to level, or the starting skills", () => {
    show(panelOf({ skills: { ...skills, next: "E" } }));
    expect($(".bp-skills")!.classList.contains("has-next")).toBe(true);
    expect($$(".bp-skill-order .bp-key").map((k) => k.textContent)).toEqual(["Q", "E", "W"]);
    expect($(".bp-skill-order")!.title).toBe("Most played order · 52.0% WR in 1,800 games");
    expect(text(".bp-level-up")).toBe("Level up E");
    expect($(".bp-skills-start")).toBeNull();
    show(panelOf({ skills: { ...skills, next: null } }));
    expect($(".bp-skills")!.classList.contains("has-next")).toBe(false);
    expect(text(".bp-skills-start")).toBe("Start Q W E");
    show(panelOf({ skills: null }));
    expect($(".bp-skills")).toBeNull();
  });

  it("lists the alerts in order, the lane opponent's tagged LANE and drawn stronger", () => {
    const spike = (key: string, laneOpponent: boolean, kind: "item" | "level"): SpikeAlert => ({
      key,
      championId: "Zed",
      champion: "Zed",
      kind,
      ...(kind === "item" ? { itemId: "3071" } : {}),
      text: `${key} text`,
      at: 600,
      laneOpponent,
    });
    show(panelOf({ spikes: [spike("a", true, "level"), spike("b", false, "item")] }));
    const rows = $$(".bp-spike");
    expect(rows.map((r) => r.querySelector(".bp-spike-text")!.textContent)).toEqual([
      "a text",
      "b text",
    ]);
    expect(rows.map((r) => r.classList.contains("lane"))).toEqual([true, false]);
    expect(rows.map((r) => r.querySelector(".bp-spike-tag")?.textContent ?? null)).toEqual([
      "LANE",
      null,
    ]);
    expect(rows.map((r) => r.querySelectorAll("img").length)).toEqual([1, 2]);
  });

  it("shows the new pick notice and one pill per threat tag", () => {
    const tags = [
      { label: "Armor", kind: "armor" as const },
      { label: "Fed Zed", kind: "fed" as const },
    ];
    show(panelOf({ tags }), { newPick: "Void Staff" });
    expect(text(".bp-new")).toBe("NEWNext up: Void Staff");
    expect($(".bp-new b")!.textContent).toBe("Void Staff");
    expect($$(".bp-tag").map((t) => t.className)).toEqual(["bp-tag armor", "bp-tag fed"]);
  });

  it("renders names from outside as text", () => {
    const odd = { ...champ("Ahri"), name: "<img src=x onerror=alert(1)>" };
    show(panelOf({ champion: odd }));
    expect(text(".bp-champ-name")).toBe("<img src=x onerror=alert(1)>");
    expect($(".bp-champ-name img")).toBeNull();
  });
});

// A stand-in for the browser's layout: every part of the panel has a fixed height, stacked
// without gaps inside the glass frame's 26 px of padding and border.
const partHeights: [string, number][] = [
  ["bp-header", 14],
  ["bp-new", 30],
  ["bp-spike", 34],
  ["bp-game", 14],
  ["bp-skills", 32],
  ["bp-vs", 38],
  ["bp-tabs", 32],
  ["bp-champ", 36],
  ["bp-next", 60],
  ["bp-section", 12],
  ["bp-options", 0],
  ["bp-tags", 22],
  ["bp-footer", 24],
];
const rowHeight = 50;

function fakeHeight(element: Element): number {
  if (element.classList.contains("bp")) {
    return 26 + [...element.children].reduce((sum, child) => sum + fakeHeight(child), 0);
  }
  if (element.matches(".bp-options, .bp-spikes")) {
    return [...element.children].reduce((sum, child) => sum + fakeHeight(child), 0);
  }
  if (element.matches(".bp-options > li")) return rowHeight;
  return partHeights.find(([name]) => element.classList.contains(name))?.[1] ?? 0;
}

function fakeLayout() {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const height = fakeHeight(this);
    const index = this.matches(".bp-options > li")
      ? [...this.parentElement!.children].indexOf(this)
      : 0;
    return { height, top: index * rowHeight, bottom: (index + 1) * rowHeight } as DOMRect;
  });
}

describe("BuildPanel: folding into the room it has", () => {
  afterEach(() => vi.restoreAllMocks());
  const alert = (key: string): SpikeAlert => ({
    key,
    championId: "Zed",
    champion: "Zed",
    kind: "level",
    text: `${key} text`,
    at: 600,
    laneOpponent: false,
  });
  const plan: PurchasePlan = {
    action: "save",
    buy: null,
    saveFor: { id: "3135", name: "Void Staff", cost: 3000 },
    remaining: 3000,
    short: 800,
    target,
  };
  // 26 + 14 + 30 + 3 × 34 + 14 + 32 + 38 + 32 + 36 + 60 + 12 + 4 × 50 + 22 + 24 = 642.
  const busy = panelOf({
    spikes: [alert("a"), alert("b"), alert("c")],
    skills: { maxOrder: ["Q", "W", "E"], start: "QWE", winRate: 0.5, games: 900, next: "Q" },
    next: plan,
    tags: [{ label: "Armor", kind: "armor" }],
    options: ["3135", "3089", "3020", "3157"].map((id) => option(id)),
  });
  const parts = () =>
    ["bp-new", "bp-spike", "bp-tags", "bp-game", "bp-skills", "bp-champ", "bp-vs", "bp-next"]
      .map((name) => `${name}:${$$(`.${name}`).length}`)
      .join(" ");

  it.each<[string, number, string, number, string[]]>([
    [
      "room for all of it",
      642,
      "bp-new:1 bp-spike:3 bp-tags:1 bp-game:1 bp-skills:1 bp-champ:1 bp-vs:1 bp-next:1",
      4,
      ["BEST"],
    ],
    // Three alerts: they fold to one before anything else goes.
    [
      "the alerts fold first",
      600,
      "bp-new:1 bp-spike:1 bp-tags:1 bp-game:1 bp-skills:1 bp-champ:1 bp-vs:1 bp-next:1",
      4,
      ["BEST"],
    ],
    // Then the notice: the top option says NEW in its place.
    [
      "then the notice",
      560,
      "bp-new:0 bp-spike:1 bp-tags:1 bp-game:1 bp-skills:1 bp-champ:1 bp-vs:1 bp-next:1",
      4,
      ["NEW"],
    ],
    [
      "every other part before an option",
      642 - 328,
      "bp-new:0 bp-spike:0 bp-tags:0 bp-game:0 bp-skills:0 bp-champ:0 bp-vs:0 bp-next:0",
      4,
      ["NEW"],
    ],
    [
      // The second option freed 46 px more than needed: one alert comes back.
      "then the last options",
      642 - 328 - 60,
      "bp-new:0 bp-spike:1 bp-tags:0 bp-game:0 bp-skills:0 bp-champ:0 bp-vs:0 bp-next:0",
      2,
      ["NEW"],
    ],
    [
      "never the first option",
      40,
      "bp-new:0 bp-spike:0 bp-tags:0 bp-game:0 bp-skills:0 bp-champ:0 bp-vs:0 bp-next:0",
      1,
      ["NEW"],
    ],
  ])("%s", (_name, maxHeight, shown, options, badges) => {
    fakeLayout();
    act(() =>
      render(
        <BuildPanel panel={busy} data={data} newPick="Void Staff" maxHeight={maxHeight} />,
        container,
      ),
    );
    expect(parts()).toBe(shown);
    expect($$(".bp-options li")).toHaveLength(options);
    expect($$(".bp-badge").map((b) => b.textContent)).toEqual(badges);
    expect(fakeHeight($(".bp")!)).toBeLessThanOrEqual(
      Math.max(maxHeight, 26 + 14 + 32 + 12 + 50 + 24),
    );
    // The alert kept counts the others.
    if ($$(".bp-spike").length === 1) expect(text(".bp-spike-more")).toBe("+2");
  });

  it("folds a new content afresh: more room gives the parts back", () => {
    fakeLayout();
    const at = (maxHeight: number, panel = busy) =>
      act(() =>
        render(
          <BuildPanel panel={panel} data={data} newPick={null} maxHeight={maxHeight} />,
          container,
        ),
      );
    at(300);
    expect($$(".bp-next")).toHaveLength(0);
    at(642);
    expect($$(".bp-next")).toHaveLength(1);
    expect($$(".bp-spike")).toHaveLength(3);
    at(642, { ...busy, spikes: [...busy.spikes, alert("d")] });
    expect($$(".bp-spike")).toHaveLength(1);
    expect(text(".bp-spike-more")).toBe("+3");
  });

  it("leaves the embedded panel whole", () => {
    fakeLayout();
    show(busy, { newPick: "Void Staff", embedded: true });
    expect($$(".bp-spike")).toHaveLength(3);
    expect($$(".bp-options li")).toHaveLength(4);
  });
});

describe("BuildPanel: controls", () => {
  const click = (element: HTMLElement) => act(() => element.click());
  const stored = () => [localStorage.getItem("focusEnemy"), localStorage.getItem("buildTab")];

  it("selects an enemy into the matchup tab, and a second click returns to Meta", () => {
    show(panelOf());
    const zed = $$(".bp-enemy")[2];
    expect(zed.title).toBe("Build vs Zed");
    expect(zed.querySelector("img")!.alt).toBe("Zed");
    // The lane opponent is the matchup tab's opponent, but not selected in the Meta tab.
    expect($$(".bp-enemy.selected")).toEqual([]);
    const tabs = $$(".bp-tabs button").map((b) => b.textContent);
    expect(tabs).toEqual(["Meta", "vs Zed", "One-trick"]);
    click(zed);
    expect(stored()).toEqual(["Zed", "vs"]);
    show(panelOf({ tab: "vs" }));
    expect($$(".bp-enemy.selected").map((b) => b.title)).toEqual(["Build vs Zed"]);
    click($$(".bp-enemy")[2]);
    expect(stored()).toEqual(["", "general"]);
  });

  it("switches tabs without touching the focused enemy", () => {
    localStorage.setItem("focusEnemy", "Lulu");
    show(panelOf({ vs: null, tab: "otp" }));
    const tabs = $$(".bp-tabs button");
    expect(tabs.map((b) => b.textContent)).toEqual(["Meta", "Matchup", "One-trick"]);
    expect(tabs.map((b) => b.getAttribute("aria-selected"))).toEqual(["false", "false", "true"]);
    expect($(".bp-tabs .active")!.textContent).toBe("One-trick");
    click(tabs[1]);
    expect(stored()).toEqual(["Lulu", "vs"]);
  });

  it("starts a drag on a primary press of the header only, and never when embedded", async () => {
    const press = (button: number) =>
      $(".bp-header")!.dispatchEvent(new MouseEvent("mousedown", { button, bubbles: true }));
    fake.handle("drag_overlay", () => {
      throw "no overlay window";
    });
    show(panelOf());
    expect($(".bp-header")!.title).toBe("Drag to move");
    expect(text(".bp-grip")).toBe("⠿");
    press(2);
    expect(fake.calls("drag_overlay")).toHaveLength(0);
    press(0);
    expect(fake.calls("drag_overlay")).toEqual([{}]);
    act(() => render(null, container));
    show(panelOf(), { embedded: true });
    expect($(".bp")!.className).toBe("bp bp-embedded");
    expect($(".bp-header")!.hasAttribute("title")).toBe(false);
    expect($(".bp-drag")).toBeNull();
    // Nothing to drag inside the main window: no grip either.
    expect($(".bp-grip")).toBeNull();
    expect(text(".brand")).toBe("BRINDLEWAY");
    press(0);
    expect(fake.calls("drag_overlay")).toHaveLength(1);
    await Promise.resolve();
  });
});

describe("useNewPick", () => {
  const withTop = (id: string | null): BuildPanelData | null =>
    panelOf({ options: id ? [option(id)] : [] });
  const advance = (ms: number) =>
    act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });

  it("announces a new top option for 8 s, restarting on a further change", async () => {
    vi.useFakeTimers();
    const hook = renderHook((panel: BuildPanelData | null) => useNewPick(panel), withTop("3135"));
    expect(hook.current).toBeNull();
    hook.rerender(withTop("3089"));
    expect(hook.current).toBe("Rabadon's Deathcap");
    await advance(5000);
    hook.rerender(withTop("3157"));
    expect(hook.current).toBe("Zhonya's Hourglass");
    await advance(newPickMs - 1);
    expect(hook.current).toBe("Zhonya's Hourglass");
    await advance(1);
    expect(hook.current).toBeNull();
    hook.unmount();
  });

  it("ends a notice on time when the options empty; a null panel resets the baseline", async () => {
    vi.useFakeTimers();
    const hook = renderHook((panel: BuildPanelData | null) => useNewPick(panel), withTop("3135"));
    hook.rerender(withTop("3089"));
    hook.rerender(withTop(null));
    expect(hook.current).toBe("Rabadon's Deathcap");
    await advance(newPickMs);
    expect(hook.current).toBeNull();
    // Back to the id last seen: nothing new.
    hook.rerender(withTop("3089"));
    expect(hook.current).toBeNull();
    hook.rerender(null);
    hook.rerender(withTop("3135"));
    expect(hook.current).toBeNull();
    hook.unmount();
  });
});
