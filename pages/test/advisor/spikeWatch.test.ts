import { describe, expect, it } from "vitest";
import { findActivePlayer, type LiveGameData } from "../../src/shared/game/liveGame";
import {
  detectSpikes,
  enemySnapshot,
  liveObjectives,
  liveStatRows,
  mergeSpikes,
  ratioTone,
  type SpikeAlert,
} from "../../src/advisor/spikeWatch";
import {
  aramGame,
  benchmarks,
  fixtureData,
  midGame,
  playerOf,
  redSideJungler,
  userRiotId,
  withItems,
  withoutRiotIds,
} from "../fixtures/advisorFixtures";

const data = fixtureData();
const zed = "Shadow Step#NA1";
const warwick = "Blood Hunter#NA1";

function user(live: LiveGameData) {
  const player = findActivePlayer(live);
  if (!player) throw new Error("no user in the snapshot");
  return player;
}

// The alerts of a poll of `after` following a poll of `before` (none: the first poll).
function spikes(before: LiveGameData | null, after: LiveGameData): SpikeAlert[] {
  const snapshot = (live: LiveGameData) => enemySnapshot(live, user(live), data, "11");
  return detectSpikes(before && snapshot(before), snapshot(after), after, user(after), data);
}

// The snapshot `seconds` later than `base`, changed by `change`.
function later(change: (live: LiveGameData) => void, seconds = 1, base = midGame): LiveGameData {
  const live = base();
  live.gameData.gameTime += seconds;
  change(live);
  return live;
}

describe("detectSpikes", () => {
  it("raises nothing on the first poll, though the enemies own items", () => {
    expect(spikes(null, midGame())).toEqual([]);
    expect(enemySnapshot(midGame(), user(midGame()), data).players.get(zed)).toEqual({
      items: ["3142"],
      level: 12,
    });
  });

  it("raises one alert per finished item, in inventory order, at the poll's game time", () => {
    const after = later((live) => withItems(live, zed, [3036, 3142, 3158, 6676]));
    expect(spikes(midGame(), after)).toEqual([
      {
        key: `${zed}|item|3036`,
        championId: "Zed",
        champion: "Zed",
        at: 1211.5,
        laneOpponent: true,
        kind: "item",
        itemId: "3036",
        text: "Zed finished Lord Dominik's Regards",
      },
      expect.objectContaining({
        key: `${zed}|item|6676`,
        text: "Zed finished The Collector",
        at: 1211.5,
      }),
    ]);
  });

  it.each([
    ["a second copy of an owned item", [6672, 6672, 3047]],
    ["boots, a potion, a trinket and components", [6672, 3047, 3006, 2003, 3364, 1038, 3123]],
  ])("raises nothing for %s", (_, itemIds) => {
    expect(
      spikes(
        midGame(),
        later((live) => withItems(live, warwick, itemIds)),
      ),
    ).toEqual([]);
  });

  it("names a champion the static data does not know by its live name", () => {
    const after = later((live) => withItems(live, warwick, [6672, 3031]));
    const unknownWarwick = { ...data, champions: { ...data.champions } };
    delete unknownWarwick.champions.Warwick;
    const snapshot = (live: LiveGameData) => enemySnapshot(live, user(live), unknownWarwick);
    const alerts = detectSpikes(
      snapshot(midGame()),
      snapshot(after),
      after,
      user(after),
      unknownWarwick,
    );
    expect(alerts).toMatchObject([
      { champion: "Warwick", championId: "Warwick", laneOpponent: false },
    ]);
  });

  it.each([
    ["5 to 7", zed, 5, 7, "Zed hit level 6: ultimate online"],
    ["10 to 16", zed, 10, 16, "Zed hit level 16: stronger ultimate"],
    ["10 to 11", zed, 10, 11, "Zed hit level 11: stronger ultimate"],
    ["6 to 10", zed, 6, 10, null],
    ["5 to 7 for an enemy in another lane", warwick, 5, 7, null],
  ])("raises the lane opponent's level alert from %s", (_, who, from, to, text) => {
    const before = later((live) => void (playerOf(live, who).level = from), 0);
    const after = later((live) => void (playerOf(live, who).level = to));
    const alerts = spikes(before, after);
    expect(alerts.map((a) => a.text)).toEqual(text ? [text] : []);
    if (text)
      expect(alerts[0]).toMatchObject({
        kind: "level",
        key: `${who}|level|${to >= 16 ? 16 : to >= 11 ? 11 : 6}`,
      });
    if (text) expect(alerts[0]).not.toHaveProperty("itemId");
  });

  it("knows no lane opponent when the user has no position", () => {
    const unplaced = (level: number) =>
      later((live) => {
        playerOf(live, userRiotId).position = "";
        playerOf(live, zed).level = level;
      });
    expect(spikes(unplaced(5), unplaced(6))).toEqual([]);
  });

  it("raises nothing for an enemy missing from either snapshot", () => {
    const without = later(
      (live) => void (live.allPlayers = live.allPlayers.filter((p) => p.riotId !== zed)),
      0,
    );
    const after = later((live) => withItems(live, zed, [3142, 3036]));
    expect(spikes(without, after)).toEqual([]);
  });

  it("follows players known by summoner name alone, and the red side's view", () => {
    const after = withoutRiotIds(later((live) => withItems(live, zed, [3142, 3036])));
    expect(spikes(withoutRiotIds(midGame()), after).map((a) => a.key)).toEqual([
      "Shadow Step|item|3036",
    ]);
    const blueBuys = later(
      (live) => withItems(live, "Quiet Monk#EUW", [6692, 3158, 3071]),
      1,
      redSideJungler,
    );
    expect(spikes(redSideJungler(), blueBuys)).toMatchObject([
      { champion: "Lee Sin", text: "Lee Sin finished Black Cleaver", laneOpponent: true },
    ]);
  });
});

function alert(key: string, at: number, laneOpponent = false): SpikeAlert {
  return {
    key,
    championId: "Zed",
    champion: "Zed",
    kind: "item",
    itemId: key,
    text: key,
    at,
    laneOpponent,
  };
}

describe("mergeSpikes", () => {
  it("keeps the first of one key, lane opponent first, newest first, three at most", () => {
    const kept = [alert("a", 600), alert("lane", 590, true)];
    const fresh = [alert("a", 610), alert("b", 610), alert("c", 610)];
    expect(mergeSpikes(kept, fresh, 610).map((a) => [a.key, a.at])).toEqual([
      ["lane", 590],
      ["b", 610],
      ["c", 610],
    ]);
  });

  it.each([
    [644.9, ["x"]],
    [645, []],
    [599, []],
  ])("shows an alert found at 600 at game time %d: %j", (time, keys) => {
    expect(mergeSpikes([alert("x", 600)], [], time).map((a) => a.key)).toEqual(keys);
  });

  it("lets three lane-opponent alerts keep every other alert out", () => {
    const lane = [alert("l1", 600, true), alert("l2", 601, true), alert("l3", 602, true)];
    expect(mergeSpikes(lane, [alert("other", 603)], 603).map((a) => a.key)).toEqual([
      "l3",
      "l2",
      "l1",
    ]);
  });

  it("raises an item sold and bought again only once its kept alert is gone", () => {
    const bought = later((live) => withItems(live, zed, [3142, 3036]));
    const first = mergeSpikes([], spikes(midGame(), bought), 1211.5);
    const sold = later((live) => withItems(live, zed, [3142]), 10);
    const again = later((live) => withItems(live, zed, [3142, 3036]), 20);
    const kept = mergeSpikes(
      mergeSpikes(first, spikes(bought, sold), 1220.5),
      spikes(sold, again),
      1230.5,
    );
    expect(kept).toEqual(first);
    const muchLater = later((live) => withItems(live, zed, [3142, 3036]), 60);
    const fresh = mergeSpikes(mergeSpikes(kept, [], 1270.5), spikes(sold, muchLater), 1270.5);
    expect(fresh.map((a) => a.at)).toEqual([1270.5]);
  });
});

describe("liveObjectives", () => {
  it("counts elemental drakes by the killer's team, by Riot ID, game name or summoner name", () => {
    expect(liveObjectives(midGame(), "ORDER")).toEqual({ drakes: { ally: 2, enemy: 1 } });
    expect(liveObjectives(redSideJungler(), "CHAOS")).toEqual({ drakes: { ally: 1, enemy: 2 } });
    // Without Riot IDs the full Riot ID "Blood Hunter#NA1" names nobody.
    expect(liveObjectives(withoutRiotIds(midGame()), "ORDER")).toEqual({
      drakes: { ally: 2, enemy: 0 },
    });
  });

  it("counts nobody for the Elder dragon, nothing without events, and nothing off map 11", () => {
    const elder = midGame();
    elder.events?.Events?.push({
      EventName: "DragonKill",
      EventTime: 1500,
      DragonType: "Elder",
      KillerName: "Quiet Monk",
    });
    expect(liveObjectives(elder, "ORDER")).toEqual({ drakes: { ally: 2, enemy: 1 } });
    expect(liveObjectives({ ...midGame(), events: undefined }, "ORDER")).toEqual({
      drakes: { ally: 0, enemy: 0 },
    });
    expect(liveObjectives(aramGame(), "ORDER")).toBeNull();
    expect(
      liveObjectives({ ...midGame(), gameData: { gameTime: 900, mapNumber: 30 } }, "ORDER"),
    ).toBeNull();
  });
});

describe("liveStatRows", () => {
  const scores = { kills: 4, deaths: 2, assists: 5, creepScore: 171, wardScore: 11.25 };

  it("gives nothing before three minutes and four rows from then", () => {
    expect(liveStatRows(scores, 179, benchmarks())).toEqual([]);
    const rows = liveStatRows(scores, 180, benchmarks());
    expect(rows.map((r) => [r.key, r.label])).toEqual([
      ["cs", "CS/min"],
      ["vision", "Vision/min"],
      ["takedowns", "Takedowns/min"],
      ["deaths", "Deaths/min"],
    ]);
    expect(rows.map((r) => r.value)).toEqual([57, 3.75, 3, expect.closeTo(2 / 3, 10)]);
    expect(rows.map((r) => r.average)).toEqual([7.4, 0.6, 0.5, 0.2]);
    expect(rows[0].ratio).toBeCloseTo(57 / 7.4, 10);
    expect(rows[3].ratio).toBeCloseTo(0.2 / (2 / 3), 10);
  });

  it("drops the CS row when the benchmark's creep score is under 2", () => {
    expect(liveStatRows(scores, 600, { ...benchmarks(), cs: 1.9 }).map((r) => r.key)).toEqual([
      "vision",
      "takedowns",
      "deaths",
    ]);
    expect(liveStatRows(scores, 600, { ...benchmarks(), cs: 2 })).toHaveLength(4);
  });

  it("rates no deaths 2, a zero or missing average 1, and a missing ward score 0", () => {
    const { wardScore: _ward, ...noWards } = { ...scores, deaths: 0 };
    const bench = { ...benchmarks(), vision: 0 } as Partial<ReturnType<typeof benchmarks>>;
    delete bench.takedowns;
    const rows = liveStatRows(noWards, 600, bench as ReturnType<typeof benchmarks>);
    expect(rows.map((r) => [r.key, r.value, r.ratio, ratioTone(r.ratio)])).toEqual([
      ["cs", 17.1, expect.closeTo(17.1 / 7.4, 10), "ahead"],
      ["vision", 0, 1, "even"],
      ["takedowns", 0.9, 1, "even"],
      ["deaths", 0, 2, "ahead"],
    ]);
  });

  it("rates deaths against a zero or missing average as even", () => {
    const { deaths: _deaths, ...noDeaths } = benchmarks();
    for (const bench of [{ ...benchmarks(), deaths: 0 }, noDeaths]) {
      expect(liveStatRows(scores, 600, bench as ReturnType<typeof benchmarks>)[3].ratio).toBe(1);
    }
  });

  // At 10:00 against an average of 7.0 CS/min: the game's count may be 9 short of the true one.
  it.each<[number, number, string]>([
    [60, 7.0, "even"],
    [50, 7.0, "behind"],
    [80, 7.0, "ahead"],
    [70, 6.4, "even"],
    [70, 7.0, "even"],
    [0, 7.0, "behind"],
  ])("tones a creep score of %i against %d by what its step supports: %s", (cs, avg, tone) => {
    const bench = { ...benchmarks(), cs: avg };
    const row = liveStatRows({ ...scores, creepScore: cs }, 600, bench)[0];
    expect([row.key, row.value, row.tone]).toEqual(["cs", cs / 10, tone]);
  });

  it("gives the figures without averages or verdicts where no benchmark is fair", () => {
    const rows = liveStatRows({ ...scores, deaths: 0 }, 600, null);
    expect(rows.map((r) => [r.key, r.value, r.average, r.tone])).toEqual([
      ["cs", 17.1, null, null],
      ["vision", 1.125, null, null],
      ["takedowns", 0.9, null, null],
      ["deaths", 0, null, null],
    ]);
  });

  it.each([
    [1.1, "ahead"],
    [1.0999, "even"],
    [0.9001, "even"],
    [0.9, "behind"],
  ])("tones the ratio %d as %s", (ratio, tone) => {
    expect(ratioTone(ratio)).toBe(tone);
  });
});
