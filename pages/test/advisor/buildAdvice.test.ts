import { describe, expect, it } from "vitest";
import type { ChampionData, ItemData } from "../../src/shared/staticData/staticData";
import type { LiveGameData, LivePlayer } from "../../src/shared/game/liveGame";
import { buildAdvice, isCompletedItem, type StatsBlend } from "../../src/advisor/buildAdvisor";
import {
  aramGame,
  champion,
  fixtureData,
  item,
  livePlayer,
  midGame,
  redSideJungler,
  staticDataOf,
  withItems,
  withoutRiotIds,
} from "../fixtures/advisorFixtures";

const gold = (total: number) => ({ total, purchasable: true });
const antiHealText = "Attacks inflict <status>Grievous Wounds</status>";

// A tank user against three pure AD enemies and one pure AP enemy: 75% AD, nobody fed.
const champions: Record<string, ChampionData> = {
  Wall: champion(["Tank"], 5, 5, "Wall"),
  Hitter: champion(["Fighter"], 10, 0, "Hitter"),
  Caster: champion(["Mage"], 0, 10, "Caster"),
};

const items: Record<string, ItemData> = {
  "1001": item({ name: "Boots", tags: ["Boots"], gold: gold(300), into: ["3047", "3158"] }),
  "1028": item({ name: "Ruby", tags: ["Health"], gold: gold(400), into: ["3001"] }),
  "3001": item({
    name: "Plate",
    tags: ["Health", "Armor", "AbilityHaste"],
    gold: gold(2500),
    from: ["1028"],
  }),
  "3002": item({ name: "Plate", tags: ["Health", "Armor", "AbilityHaste"], gold: gold(2500) }),
  "3003": item({ name: "Bracer", tags: ["Health"], gold: gold(2000) }),
  "3004": item({
    name: "Cursed mail",
    tags: ["Health"],
    gold: gold(2600),
    description: antiHealText,
  }),
  "3005": item({
    name: "Cursed shield",
    tags: ["Health", "Armor"],
    gold: gold(2700),
    description: antiHealText,
  }),
  "3006": item({
    name: "Rift only",
    tags: ["Health", "Armor"],
    gold: gold(2000),
    maps: { "11": true, "12": false },
  }),
  "3008": item({ name: "Bulwark", tags: ["Health", "Armor"], gold: gold(2000) }),
  "3047": item({ name: "Steel boots", tags: ["Boots", "Armor"], gold: gold(1100), from: ["1001"] }),
  "3158": item({
    name: "Quick boots",
    tags: ["Boots", "AbilityHaste"],
    gold: gold(900),
    from: ["1001"],
  }),
  "3900": item({ name: "Sword", tags: ["Damage"], gold: gold(3000) }),
};

function snapshot(
  user: LivePlayer,
  enemies: LivePlayer[],
  fields: { gold?: number; mapNumber?: number } = {},
): LiveGameData {
  return {
    activePlayer: {
      riotId: user.riotId,
      summonerName: user.summonerName,
      currentGold: fields.gold ?? 0,
      level: 11,
    },
    allPlayers: [user, ...enemies],
    gameData: { gameTime: 900, mapNumber: fields.mapNumber ?? 11 },
  };
}

const tankUser = (itemIds: number[] = [], position = "TOP") =>
  livePlayer("Wall", itemIds, [0, 0, 0], { team: "ORDER", position });
const adTeam = () => [
  livePlayer("Hitter", [], [0, 0, 0], { riotId: "One#1", position: "TOP" }),
  livePlayer("Hitter", [], [0, 0, 0], { riotId: "Two#1", position: "JUNGLE" }),
  livePlayer("Hitter", [], [0, 0, 0], { riotId: "Three#1", position: "BOTTOM" }),
  livePlayer("Caster", [], [0, 0, 0], { position: "MIDDLE" }),
];

function adviceFor(live: LiveGameData, blend?: StatsBlend, focus?: string, table = items) {
  const advice = buildAdvice(live, staticDataOf(table, champions), 4, blend, focus);
  if (!advice) throw new Error("no advice");
  return advice;
}

describe("buildAdvice scoring", () => {
  const blend: StatsBlend = {
    championGames: 200,
    championWinRate: 0.5,
    items: new Map([["3001", { games: 40, winRate: 0.54 }]]),
  };

  it("adds the threat bonus, the statistics and the builds-from bonus in that order", () => {
    const plain = adviceFor(snapshot(tankUser(), adTeam()));
    expect(plain.items[0]).toMatchObject({
      id: "3001",
      score: 7.5,
      reasons: ["Enemy team 75% AD"],
    });
    const blended = adviceFor(snapshot(tankUser(), adTeam()), blend);
    expect(blended.items[0]).toMatchObject({
      id: "3001",
      score: 9.7,
      reasons: ["Enemy team 75% AD", "54% WR in 40 games"],
    });
    const holding = adviceFor(snapshot(tankUser([1028]), adTeam(), { gold: 2600 }), blend);
    expect(holding.items[0]).toEqual({
      id: "3001",
      name: "Plate",
      cost: 2500,
      score: 12.2,
      reasons: ["Enemy team 75% AD", "54% WR in 40 games", "Builds from your Ruby"],
      affordable: true,
    });
    expect(holding.next).toMatchObject({
      action: "complete",
      buy: { id: "3001", cost: 2100 },
      remaining: 2100,
    });
  });

  it("lists one item per name, the lowest id, and sorts stably by score", () => {
    const advice = adviceFor(snapshot(tankUser(), adTeam()));
    expect(advice.items.map((s) => s.id)).toEqual(["3001", "3006", "3008", "3005"]);
    expect(advice.items.map((s) => s.score)).toEqual([7.5, 6.5, 6.5, 4.5]);
  });

  it("never suggests a held item's name, nor a second anti-heal item", () => {
    const advice = adviceFor(snapshot(tankUser([3002, 3004]), adTeam()));
    const ids = advice.items.map((s) => s.id);
    expect(ids).not.toContain("3001");
    expect(ids).not.toContain("3005");
    expect(ids).toEqual(["3006", "3008", "3003"]);
  });

  it("tests items and boots against the Howling Abyss on map 12 only", () => {
    const aram = adviceFor(snapshot(tankUser(), adTeam(), { mapNumber: 12 }));
    expect(aram.items.map((s) => s.id)).not.toContain("3006");
    expect(aram.boots).toBeNull();
    const otherMap = adviceFor(snapshot(tankUser(), adTeam(), { mapNumber: 30 }));
    expect(otherMap.items.map((s) => s.id)).toContain("3006");
    expect(otherMap.boots).not.toBeNull();
  });

  it.each([
    ["no boots", [], "3047"],
    ["the 300-gold boots", [1001], "3047"],
    ["upgraded boots", [3158], null],
  ])("with %s suggests boots %s", (_, held, expected) => {
    const advice = adviceFor(snapshot(tankUser(held), adTeam()));
    expect(advice.boots?.id ?? null).toBe(expected);
  });

  it("keeps the lower id among boots of equal score", () => {
    const even = adviceFor(snapshot(tankUser(), [livePlayer("Caster"), livePlayer("Hitter")]));
    expect(even.boots).toMatchObject({ id: "3158", score: 2, reasons: ["Best boots for tank"] });
    const steel = { ...items, "3047": item({ ...items["3047"], tags: ["Boots", "AbilityHaste"] }) };
    expect(
      adviceFor(snapshot(tankUser(), [livePlayer("Caster")]), undefined, undefined, steel).boots
        ?.id,
    ).toBe("3047");
  });

  it("suggests an item scoring 0.04 as 0 and drops one scoring exactly 0", () => {
    const fighter = { ...champions, Wall: champion(["Fighter"], 5, 5, "Wall") };
    const table = {
      "3004": items["3004"],
      "3007": item({ name: "Cursed belt", tags: ["Health"], description: antiHealText }),
    };
    const blend: StatsBlend = {
      championGames: 100000,
      championWinRate: 0.5,
      items: new Map([["3004", { games: 8, winRate: 0.5016 }]]),
    };
    const advice = buildAdvice(
      snapshot(tankUser(), [livePlayer("Caster")]),
      staticDataOf(table, fighter),
      4,
      blend,
    );
    expect(advice?.items).toEqual([expect.objectContaining({ id: "3004", score: 0 })]);
  });

  it("gives empty items and no plan when nothing fits", () => {
    const advice = adviceFor(snapshot(tankUser(), adTeam()), undefined, undefined, {
      "3900": items["3900"],
    });
    expect(advice.items).toEqual([]);
    expect(advice.next).toBeNull();
  });

  it("compares the current gold with the full price even when parts are held", () => {
    const advice = adviceFor(snapshot(tankUser([1028]), adTeam(), { gold: 2400 }));
    expect(advice.items[0]).toMatchObject({ id: "3001", cost: 2500, affordable: false });
    expect(advice.next).toMatchObject({ action: "complete", buy: { cost: 2100 } });
  });
});

describe("buildAdvice players", () => {
  it("gives no advice without the user or the user's champion", () => {
    const data = staticDataOf(items, champions);
    const live = snapshot(tankUser(), adTeam());
    expect(
      buildAdvice(
        { ...live, activePlayer: { ...live.activePlayer, riotId: "Someone#else" } },
        data,
      ),
    ).toBeNull();
    expect(
      buildAdvice(
        snapshot(livePlayer("Unknown", [], [0, 0, 0], { team: "ORDER" }), adTeam()),
        data,
      ),
    ).toBeNull();
  });

  it("takes the lane opponent from the focus, else the position", () => {
    const live = snapshot(tankUser(), adTeam());
    expect(adviceFor(live).laneOpponent?.id).toBe("Hitter");
    expect(adviceFor(live, undefined, "Caster")).toMatchObject({
      laneOpponent: { id: "Caster" },
      threats: { focus: { champion: "Caster" } },
    });
    const unknownFocus = adviceFor(live, undefined, "Zed");
    expect(unknownFocus.threats.focus).toBeUndefined();
    expect(unknownFocus.laneOpponent?.id).toBe("Hitter");
    expect(adviceFor(snapshot(tankUser([], ""), adTeam())).laneOpponent).toBeNull();
  });

  it("advises the mid laner of the fixture game against the enemy team", () => {
    const data = fixtureData();
    const advice = buildAdvice(midGame(), data);
    expect(advice).toMatchObject({
      champion: { id: "Ahri" },
      role: "mage",
      laneOpponent: { id: "Zed" },
      boots: null,
    });
    expect(advice?.enemies.map((c) => c.name)).toEqual([
      "Dr. Mundo",
      "Warwick",
      "Zed",
      "Caitlyn",
      "Lulu",
    ]);
    expect(advice?.threats).toMatchObject({
      healers: ["Dr. Mundo", "Warwick"],
      shielders: ["Lulu"],
      tanks: ["Dr. Mundo"],
      ccChampions: ["Warwick"],
      fed: [{ champion: "Warwick", kda: "5/1/4", damage: "AD" }],
    });
    expect(advice?.items[0]).toMatchObject({
      name: "Morellonomicon",
      reasons: ["Anti-heal vs Dr. Mundo, Warwick", "Builds from your Blasting Wand"],
    });
    for (const suggestion of advice?.items ?? []) {
      expect(suggestion.id).not.toBe("6655");
      expect(isCompletedItem(suggestion.id, data.items[suggestion.id], "11", data.items)).toBe(
        true,
      );
    }
    expect(advice?.next?.target).toBe(advice?.items[0]);
    expect(advice?.lanes.lanes).toHaveLength(5);
  });

  it("advises the red side's jungler and players known by summoner name alike", () => {
    const data = fixtureData();
    const jungler = buildAdvice(redSideJungler(), data);
    expect(jungler).toMatchObject({
      champion: { id: "Warwick" },
      role: "fighter",
      laneOpponent: { id: "LeeSin" },
    });
    expect(jungler?.enemies.map((c) => c.id)).toEqual([
      "Garen",
      "LeeSin",
      "Ahri",
      "Jinx",
      "Thresh",
    ]);
    expect(jungler?.lanes.myTeam).toBe("CHAOS");
    // Only the lane board's Riot IDs differ when players are known by summoner name.
    const { lanes: _byName, ...byName } = buildAdvice(withoutRiotIds(midGame()), data) ?? {};
    const { lanes: _byRiotId, ...byRiotId } = buildAdvice(midGame(), data) ?? {};
    expect(byName).toEqual(byRiotId);
  });

  it("suggests boots against the fed enemy once the user's boots are basic, none on ARAM", () => {
    const data = fixtureData();
    const basic = withItems(midGame(), "Fox Fire#EUW", [6655, 1001]);
    expect(buildAdvice(basic, data)?.boots).toMatchObject({
      id: "3047",
      reasons: ["Armor vs fed Warwick"],
    });
    const aram = buildAdvice(aramGame(), data);
    expect(aram).toMatchObject({ champion: { id: "Lux" }, boots: null, laneOpponent: null });
    expect(aram?.lanes.lanes).toEqual([]);
  });
});
