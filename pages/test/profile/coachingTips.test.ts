import { describe, expect, it } from "vitest";
import { buildTips, tipRoleWord } from "../../src/profile/coachingTips";
import type { GameRecord } from "../../src/shared/stats/matchHistory";
import { customGame, gameRecord, remakeGame } from "../support/gameRecords";

const name = (id: number) => (id === 99 ? "Ahri" : "that champion");

/** Games that trip no rule: 7.0 CS/min and 0.8 vision/min in MIDDLE, 5 deaths, one champion
 * winning half, the newest game won. Overrides go to every game; `each` to single games. */
function games(
  n: number,
  o: Partial<GameRecord> = {},
  each: (i: number) => Partial<GameRecord> = () => ({}),
): GameRecord[] {
  return Array.from({ length: n }, (_, i) =>
    gameRecord({ win: i % 2 === 0, cs: 210, visionScore: 24, durationMin: 30, ...o, ...each(i) }),
  );
}

const perMin = (cs: number) => ({ cs: cs * 30 });
const titles = (list: GameRecord[]) => buildTips(list, name).map((t) => t.title);

describe("buildTips rules at their thresholds", () => {
  const cases: Array<{ name: string; games: GameRecord[]; want: string[] }> = [
    { name: "nothing to say", games: games(6), want: [] },
    {
      name: "four counted losses give nothing; remakes and custom games do not reach five",
      games: [...games(4, { win: false, deaths: 12 }), remakeGame(), customGame({ win: false })],
      want: [],
    },
    // Farming: the target less 0.5 is the line; exactly on it no tip fires.
    {
      name: "MIDDLE at 7.0 CS/min",
      games: games(6, { position: "MIDDLE", ...perMin(7) }),
      want: [],
    },
    {
      name: "MIDDLE at 6.9 CS/min",
      games: games(6, { position: "MIDDLE", ...perMin(6.9) }),
      want: ["Farm more: 6.9 CS/min"],
    },
    { name: "TOP at 6.5 CS/min", games: games(6, { position: "TOP", ...perMin(6.5) }), want: [] },
    {
      name: "TOP at 6.4 CS/min",
      games: games(6, { position: "TOP", ...perMin(6.4) }),
      want: ["Farm more: 6.4 CS/min"],
    },
    {
      name: "JUNGLE at 5.5 CS/min",
      games: games(6, { position: "JUNGLE", visionScore: 33, ...perMin(5.5) }),
      want: [],
    },
    {
      name: "JUNGLE at 5.4 CS/min",
      games: games(6, { position: "JUNGLE", visionScore: 33, ...perMin(5.4) }),
      want: ["Farm more: 5.4 CS/min"],
    },
    {
      name: "BOTTOM at 7.5 CS/min",
      games: games(6, { position: "BOTTOM", ...perMin(7.5) }),
      want: [],
    },
    {
      name: "BOTTOM at 7.4 CS/min",
      games: games(6, { position: "BOTTOM", ...perMin(7.4) }),
      want: ["Farm more: 7.4 CS/min"],
    },
    {
      name: "UTILITY never gets the farming tip",
      games: games(6, { position: "UTILITY", visionScore: 66, cs: 0 }),
      want: [],
    },
    {
      name: "farming needs five Rift games in the main position",
      games: [...games(4, { ...perMin(3) }), ...games(3, { queueId: 450, ...perMin(3) })],
      want: [],
    },
    // Games of unknown length have no per-minute figures: they do not make up the five.
    {
      name: "five main-role games of unknown length give neither farming nor vision",
      games: games(5, { durationMin: null }),
      want: [],
    },
    {
      name: "four timed main-role games and two of unknown length give neither",
      games: [...games(4, { ...perMin(3), visionScore: 3 }), ...games(2, { durationMin: null })],
      want: [],
    },
    {
      name: "five timed main-role games beside one of unknown length are measured alone",
      games: [...games(5, { ...perMin(6) }), ...games(1, { durationMin: null, cs: 0 })],
      want: ["Farm more: 6.0 CS/min"],
    },
    {
      name: "a main position of only ARAM games gives neither farming nor vision",
      games: games(6, { queueId: 450, cs: 0, visionScore: 0 }),
      want: [],
    },
    // Deaths: above 6 on average.
    { name: "exactly 6 deaths a game", games: games(6, { deaths: 6 }), want: [] },
    {
      name: "6.5 deaths a game",
      games: games(6, {}, (i) => ({ deaths: i < 3 ? 7 : 6 })),
      want: ["Die less: 6.5 deaths per game"],
    },
    // Vision: below three quarters of the target.
    {
      name: "UTILITY at 1.65 vision/min",
      games: games(6, { position: "UTILITY", visionScore: 49.5 }),
      want: [],
    },
    {
      name: "UTILITY at 1.6 vision/min",
      games: games(6, { position: "UTILITY", visionScore: 48 }),
      want: ["More vision: 1.6 vision/min"],
    },
    // Pool: eight distinct champions.
    {
      name: "seven champions",
      games: games(8, {}, (i) => ({ championId: (i % 7) + 1 })),
      want: [],
    },
    {
      name: "eight champions",
      games: games(8, {}, (i) => ({ championId: i + 1 })),
      want: ["Narrow your pool: 8 champions in 8 games"],
    },
    // Comfort pick: 60% or more, on fewer than half of the counted games.
    {
      name: "3 of 3 on a champion in 6 counted games",
      games: [...games(3, { championId: 99, win: true }), ...games(3, { win: false })],
      want: [],
    },
    {
      name: "3 of 3 on a champion in 7 counted games",
      games: [
        ...games(4, {}, (i) => ({ win: i === 0 })),
        ...games(3, { championId: 99, win: true }),
      ],
      want: ["Play more Ahri"],
    },
    // Losing streak: counted games before the newest counted win.
    { name: "two losses in a row", games: games(6, {}, (i) => ({ win: i >= 2 })), want: [] },
    {
      name: "three losses in a row",
      games: games(6, {}, (i) => ({ win: i === 3 || i === 5 })),
      want: ["3 losses in a row"],
    },
    {
      name: "a remake and a custom game between losses neither break nor extend the streak",
      games: [
        gameRecord({ win: false }),
        remakeGame({ win: true }),
        gameRecord({ win: false }),
        customGame({ win: true }),
        gameRecord({ win: false }),
        ...games(4, {}, (i) => ({ win: i % 2 === 0 })),
      ],
      want: ["3 losses in a row"],
    },
    {
      name: "ten counted games and no win",
      games: games(10, { win: false }),
      want: ["10 losses in a row"],
    },
  ];
  it.each(cases)("$name", ({ games: list, want }) => {
    expect(titles(list)).toEqual(want);
  });
});

describe("buildTips texts and order", () => {
  it("writes the farming tip of a mid laner at 6.0 CS/min", () => {
    const [tip] = buildTips(games(6, { position: "MIDDLE", ...perMin(6) }), name);
    expect(tip.weight).toBeCloseTo(4.5, 9);
    expect(tip.title).toBe("Farm more: 6.0 CS/min");
    expect(tip.detail).toBe(
      "Aim for 7.5+ CS per minute in mid. That's about 38 more minions by 25 minutes, roughly " +
        "798 gold. Keep farming the side wave between fights instead of grouping early.",
    );
  });

  it("shows the deaths in losses, 0.0 without a loss", () => {
    const won = buildTips(games(5, { win: true, deaths: 8 }), name);
    expect(won.find((t) => t.title.startsWith("Die less"))?.detail).toMatch(
      /^You average 0\.0 deaths in losses\./,
    );
    const mixed = buildTips(
      games(6, {}, (i) => ({ win: i % 2 === 0, deaths: i % 2 === 0 ? 4 : 11 })),
      name,
    );
    expect(mixed.find((t) => t.title.startsWith("Die less"))?.detail).toMatch(
      /^You average 11\.0 deaths in losses\./,
    );
  });

  it("capitalises the role word of the vision tip", () => {
    const [tip] = buildTips(games(6, { position: "UTILITY", visionScore: 30 }), name);
    expect(tip.detail).toMatch(/^Support players should be near 2\.2\. Buy a Control Ward/);
  });

  it("ends the pool tip on matchups and timings", () => {
    const tips = buildTips(
      games(8, {}, (i) => ({ championId: i + 1 })),
      name,
    );
    expect(tips[0].detail).toBe(
      "Sticking to 2 or 3 champions per role means you learn their matchups and timings faster.",
    );
  });

  it("writes the comfort pick with rounded percentages", () => {
    // 3 of 4 on Ahri (75%); 4 of 9 overall (44%).
    const list = [
      ...games(4, { championId: 99 }, (i) => ({ win: i < 3 })),
      ...games(5, {}, (i) => ({ win: i === 4 })),
    ].sort((a, b) => Number(b.win) - Number(a.win));
    const tip = buildTips(list, name).find((t) => t.title === "Play more Ahri");
    expect(tip?.detail).toBe("You've won 3 of 4 on Ahri (75%), well above your 44% overall.");
  });

  it("picks the best win rate among champions with three games, the earlier on a tie", () => {
    const list = [
      ...games(3, { championId: 99, win: true }),
      ...games(3, { championId: 50, win: true }),
      ...games(2, { championId: 60, win: true }),
      ...games(4, { win: false }),
    ];
    expect(titles(list)).toContain("Play more Ahri");
  });

  it("ranks by weight and keeps the rule order on equal weights", () => {
    // Farming 3 + 4.5, deaths 2 + 2, streak 2.5, pool 1.2.
    const list = games(8, { win: false, deaths: 8, ...perMin(3) }, (i) => ({ championId: i + 1 }));
    expect(buildTips(list, name).map((t) => t.weight)).toEqual([7.5, 4, 2.5, 1.2]);
  });
});

describe("tipRoleWord", () => {
  it.each([
    ["MIDDLE", false, "mid"],
    ["BOTTOM", true, "Bot lane"],
    ["UTILITY", true, "Support"],
    ["FILL", false, "fill"],
    ["FILL", true, "Fill"],
  ] as const)("%s (capitalised %s) reads %s", (position, capitalise, want) => {
    expect(tipRoleWord(position, capitalise)).toBe(want);
  });
});
