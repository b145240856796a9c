import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { Scoreboards, TeamScoreboard } from "../../src/profile/scoreboards";
import { PlayerDetails } from "../../src/profile/playerDetails";
import { lookupPuuid } from "../../src/shared/stats/matchHistory";
import type { BoardPlayer, BoardTeam, MatchBoard } from "../../src/shared/stats/matchTypes";
import { tabData } from "../support/tabs";

vi.mock("../../src/shared/stats/matchHistory", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  lookupPuuid: vi.fn(() => new Promise(() => {})),
}));
vi.mock("../../src/shared/stats/statsApi", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  fetchMastery: vi.fn(() => new Promise(() => {})),
}));

function player(o: Partial<BoardPlayer> = {}): BoardPlayer {
  return {
    name: "Player",
    tag: "EUW",
    championId: 103,
    level: 14,
    spells: [4, 14],
    keystone: 0,
    subStyle: 0,
    position: "MIDDLE",
    kills: 5,
    deaths: 3,
    assists: 7,
    damage: 20000,
    damageTaken: 18000,
    gold: 11000,
    cs: 200,
    visionScore: 20,
    items: [3157, 0, 3020],
    killParticipation: 0.5,
    ...o,
    details: {
      physicalDamage: 2000,
      magicDamage: 17000,
      trueDamage: 1000,
      multiKills: { double: 0, triple: 0, quadra: 0, penta: 0 },
      healing: 1200,
      healingOnTeammates: 0,
      goldSpent: 10500,
      wardsPlaced: 9,
      wardsKilled: 2,
      controlWards: 3,
      ccSeconds: 12,
      buildingDamage: 3400,
      ...o.details,
    },
  };
}

function team(
  teamId: number,
  win: boolean,
  players: BoardPlayer[],
  o: Partial<BoardTeam> = {},
): BoardTeam {
  return {
    teamId,
    win,
    kills: 30,
    gold: 61234,
    objectives: { towers: 9, dragons: 3, barons: 1, grubs: 6, inhibitors: 0 },
    bans: [],
    players,
    ...o,
  };
}

const five = (side: string) =>
  ["TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"].map((position, i) =>
    player({ name: `${side}${i + 1}`, tag: side, position, damage: 10000 + i * 1000 }),
  );

const board = (teams: BoardTeam[], durationMin = 30): MatchBoard => ({ durationMin, teams });

let root: HTMLElement;
const show = (node: preact.ComponentChild) => act(() => render(node, root));
const q = (selector: string) => root.querySelector(selector);
const texts = (selector: string, from: ParentNode = root) =>
  [...from.querySelectorAll(selector)].map((e) => e.textContent);
const press = (el: Element, key: string) =>
  act(() => void el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })));

beforeEach(() => {
  root = document.createElement("div");
  document.body.append(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

describe("Scoreboards", () => {
  const blue = team(100, false, five("Blue"));
  const red = team(200, true, five("Red"));

  it.each([
    ["the user's team comes first, ignoring case", "red3#RED", ["Victory", "Defeat"], ["Red3"]],
    ["a board without the user keeps its order", "Someone#Else", ["Defeat", "Victory"], []],
  ])("%s", (_name, me, results, mine) => {
    show(<Scoreboards board={board([blue, red])} me={me} data={tabData()} />);
    expect(texts(".match-result")).toEqual(results);
    expect(texts(".player-row.me .name-link")).toEqual(mine);
  });

  it("opens the profile of a name, with its champion, and drops it on close", () => {
    show(<Scoreboards board={board([blue, red])} me="Blue1#Blue" data={tabData()} />);
    const link = root.querySelectorAll(".name-link")[2] as HTMLElement;
    expect(link.getAttribute("title")).toBe("Blue3#Blue: view their profile");
    act(() => link.click());
    expect(q("[role=dialog]")!.getAttribute("aria-label")).toBe("Blue3#Blue");
    expect(lookupPuuid).toHaveBeenLastCalledWith("Blue3", "Blue");
    expect(q(".player-row.expanded")).toBeNull();
    press(document.body, "Escape");
    expect(q("[role=dialog]")).toBeNull();
  });

  it("leaves the row as it was when Enter is pressed on the name", () => {
    show(<Scoreboards board={board([blue, red])} me="" data={tabData()} />);
    const link = q(".name-link") as HTMLElement;
    press(link, "Enter");
    expect(q(".player-row.expanded")).toBeNull();
  });
});

describe("TeamScoreboard", () => {
  const data = tabData();
  const mount = (t: BoardTeam, b = board([t])) =>
    show(<TeamScoreboard team={t} board={b} me="" data={data} onView={() => {}} />);

  it("heads the team with its result, side, kills, gold and objectives", () => {
    mount(
      team(200, true, five("Red"), {
        objectives: { towers: 11, dragons: 4, barons: 2, grubs: 3, inhibitors: 2 },
      }),
    );
    expect(q(".team")!.className).toBe("team win");
    expect(texts(".team-head > *")).toEqual([
      "Victory",
      "Red side · 30 kills · 61.2k gold",
      "11 towers · 4 dragons · 2 Barons · 3 grubs · 2 inhibs",
    ]);
    expect(q(".team-bans")).toBeNull();
    expect(texts(".scoreboard th")).toEqual([
      "Player",
      "KDA",
      "Damage",
      "Gold",
      "CS",
      "Vision",
      "Items",
    ]);
  });

  it("leaves out a zero inhibitor count and unknown banned champions", () => {
    mount(team(100, false, five("Blue"), { bans: [238, 4242, 99] }));
    expect(q(".team-objectives")!.textContent).toBe("9 towers · 3 dragons · 1 Baron · 6 grubs");
    expect(
      [...root.querySelectorAll(".team-bans img")].map((i) => i.getAttribute("title")),
    ).toEqual(["Banned: Zed", "Banned: Lux"]);
  });

  it("fills a row with the player's figures", () => {
    const p = player({
      name: "Fox",
      tag: "EUW",
      kills: 10,
      deaths: 0,
      assists: 5,
      cs: 15,
      damage: 30000,
      items: [3157, 0],
    });
    mount(
      team(100, true, [p, player({ damage: 60000 })]),
      board([team(100, true, [p, player({ damage: 60000 })])], 0.5),
    );
    const row = q(".player-row")!;
    expect(row.getAttribute("title")).toBe("Click for more stats");
    expect(row.getAttribute("tabindex")).toBe("0");
    expect(texts("td", row).slice(1, 6)).toEqual([
      "10/0/515.0 KDA",
      "30.0k",
      "11.0k",
      "1515.0/m",
      "20",
    ]);
    expect((row.querySelector(".dmg-bar") as HTMLElement).style.width).toBe("50%");
    expect(texts(".player-name .tiny-inline", row)).toEqual(["Mid #EUW"]);
    expect(row.querySelectorAll(".item-row img")).toHaveLength(1);
    expect(row.querySelectorAll(".item-row .item-empty")).toHaveLength(1);
  });

  it.each<[string, Partial<BoardPlayer>, string, string]>([
    ["an empty name shows the champion", { name: "", tag: "" }, "Ahri", "Mid "],
    ["an empty tag has no link", { name: "Fox", tag: "", position: "ARENA" }, "Fox", " "],
  ])("%s", (_name, fields, shown, sub) => {
    mount(team(100, true, [player(fields)]));
    expect(q(".name-link")).toBeNull();
    expect(q(".player-name > span")!.textContent).toBe(shown);
    expect(q(".player-name .tiny-inline")!.textContent).toBe(sub);
  });

  it("unfolds one row at a time by click, Enter and space, even for unnamed players", () => {
    mount(
      team(100, true, [player({ name: "", tag: "" }), player({ name: "", tag: "" }), player()]),
    );
    const rows = () => [...root.querySelectorAll(".player-row")];
    act(() => (rows()[1] as HTMLElement).click());
    expect(rows().map((r) => r.getAttribute("aria-expanded"))).toEqual(["false", "true", "false"]);
    expect(root.querySelectorAll(".details-row")).toHaveLength(1);
    expect(q(".details-row td")!.getAttribute("colspan")).toBe("7");
    press(rows()[0], "Enter");
    expect(rows().map((r) => r.classList.contains("expanded"))).toEqual([true, false, false]);
    press(rows()[0], " ");
    expect(q(".details-row")).toBeNull();
  });
});

describe("PlayerDetails", () => {
  const tiles = () =>
    [...root.querySelectorAll(".dt")].map((t) => ({
      label: t.querySelector(".dt-label")?.textContent,
      rank: t.querySelector(".dt-rank")?.textContent ?? null,
      value: t.querySelector(".dt-value")?.textContent,
      sub: t.querySelector(".dt-sub")?.textContent ?? null,
    }));

  it("ranks each figure among all players, ties sharing the better rank", () => {
    const me = player({ damage: 30000, damageTaken: 9000, gold: 15000, visionScore: 20 });
    const all = [
      me,
      player({ damage: 30000, damageTaken: 12000, gold: 16000, visionScore: 25 }),
      player({ damage: 20000, damageTaken: 30000, gold: 14000, visionScore: 40 }),
      ...Array.from({ length: 7 }, () =>
        player({
          damage: 10000,
          damageTaken: 1000,
          gold: 9000,
          visionScore: 5,
          details: { ccSeconds: 1 } as BoardPlayer["details"],
        }),
      ),
    ];
    show(<PlayerDetails p={me} all={all} minutes={30} />);
    expect(tiles()).toEqual([
      {
        label: "Damage to champions",
        rank: "Best in game",
        value: (30000).toLocaleString(),
        sub: "1,000 per minute",
      },
      {
        label: "Damage taken",
        rank: "#3 of 10",
        value: (9000).toLocaleString(),
        sub: "1,200 healed",
      },
      {
        label: "Gold earned",
        rank: "#2 of 10",
        value: (15000).toLocaleString(),
        sub: "500/min · 10,500 spent",
      },
      { label: "Vision score", rank: "#3 of 10", value: "20", sub: null },
      {
        label: "Crowd control",
        rank: "Best in game",
        value: "12s",
        sub: "3,400 damage to buildings",
      },
      { label: "Kill participation", rank: null, value: "50%", sub: null },
    ]);
    expect(q(".dt-rank")!.className).toBe("dt-rank top");
    expect(texts(".dt-chips b")).toEqual(["9", "2", "3"]);
    expect((root.querySelectorAll(".dt-meter > span")[5] as HTMLElement).style.width).toBe("50%");
  });

  it("counts the players of a board that is not ten strong", () => {
    const all = [
      player({ gold: 9 }),
      player({ gold: 8 }),
      player({ gold: 7 }),
      player({ gold: 1 }),
      player({ gold: 1 }),
      player({ gold: 1 }),
    ];
    show(<PlayerDetails p={all[3]} all={all} minutes={20} />);
    expect(tiles()[2].rank).toBe("#4 of 6");
  });

  it("shows an empty split and 0% of each type without damage", () => {
    const p = player({
      damage: 0,
      details: { physicalDamage: 0, magicDamage: 0, trueDamage: 0 } as BoardPlayer["details"],
    });
    show(<PlayerDetails p={p} all={[p, player()]} minutes={30} />);
    expect(q(".dmg-split")!.children).toHaveLength(0);
    expect(q(".dmg-split")!.getAttribute("aria-label")).toBe("Damage types");
    expect(texts(".dmg-legend > span")).toEqual(["Physical 0%", "Magic 0%", "True 0%"]);
    expect((q(".dt-meter > span") as HTMLElement).style.width).toBe("2%");
  });

  it("splits damage by type and lists multi-kills largest first", () => {
    const p = player({
      killParticipation: 0.666,
      details: {
        healingOnTeammates: 2500,
        multiKills: { double: 3, triple: 0, quadra: 1, penta: 1 },
      } as BoardPlayer["details"],
    });
    show(<PlayerDetails p={p} all={[p]} minutes={30} />);
    expect([...q(".dmg-split")!.children].map((s) => s.className)).toEqual([
      "physical",
      "magic",
      "true",
    ]);
    expect(texts(".dmg-legend > span")).toEqual(["Physical 10%", "Magic 85%", "True 5%"]);
    expect(tiles()[1].sub).toBe("1,200 healed · 2,500 on allies");
    expect(tiles()[5].value).toBe("67%");
    expect(texts(".dt-chips .multi")).toEqual(["1× Penta", "1× Quadra", "3× Double"]);
  });

  it("says so when there were no multi-kills", () => {
    show(<PlayerDetails p={player()} all={[player()]} minutes={30} />);
    expect(texts(".dt:last-child .dt-chips > span")).toEqual(["No multi-kills"]);
  });
});

describe("a board with odd fields from the service", () => {
  it.each<[string, unknown]>([
    ["no teams", { durationMin: 30 }],
    ["teams that are not objects", { durationMin: "x", teams: [null, 3] }],
    [
      "players with missing and wrong fields",
      {
        durationMin: Number.NaN,
        teams: [
          {
            teamId: 100,
            win: true,
            players: [null, { name: 7, tag: null, items: "x", spells: {} }],
          },
        ],
      },
    ],
  ])("renders %s without failing", (_name, odd) => {
    show(<Scoreboards board={odd as MatchBoard} me="A#B" data={tabData()} />);
    expect(root.textContent).not.toMatch(/undefined|NaN/);
    const row = q(".player-row") as HTMLElement | null;
    if (row) {
      act(() => row.click());
      expect(q(".player-details")).not.toBeNull();
      expect(root.textContent).not.toMatch(/undefined|NaN/);
    }
  });
});

describe("the profile opened from a board inside a card", () => {
  it("is drawn at the window's root, clear of the card", () => {
    const blue = team(100, true, five("Blue"));
    show(
      <div class="app-shell">
        <section class="card">
          <Scoreboards board={board([blue])} me="" data={tabData()} />
        </section>
      </div>,
    );
    act(() => (q(".name-link") as HTMLElement).click());
    const dialog = q("[role=dialog]")!;
    expect(dialog.closest(".card")).toBeNull();
    expect(dialog.parentElement!.parentElement).toBe(q(".app-shell"));
    act(() => (q(".sheet-backdrop") as HTMLElement).click());
    expect(q("[role=dialog]")).toBeNull();
    expect(q(".player-row.expanded")).toBeNull();
  });
});
