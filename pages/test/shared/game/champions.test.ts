// The champion of a live player: the game's raw names against the static data's ids.
import { describe, expect, it, vi } from "vitest";
import { minimapGame } from "../../../src/overlay/minimapModel";
import {
  characterName,
  championIdOf,
  championNameOf,
  championOf,
  liveGameState,
} from "../../../src/shared/game/champions";
import { readLiveGame } from "../../../src/shared/game/liveGame";
import { fake } from "../../fakeHost";
import { fixtureData, midGame, userRiotId, withCharacter } from "../../fixtures/advisorFixtures";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

const data = fixtureData();
const raw = (name: string) => `game_character_displayname_${name}`;

describe("championOf", () => {
  it.each([
    // The game's own spelling differs from the static id in letter case only.
    [{ championName: "菲德提克", rawChampionName: raw("FiddleSticks") }, "Fiddlesticks"],
    [{ championName: "Fiddlesticks", rawChampionName: raw("fiddlesticks") }, "Fiddlesticks"],
    // Gnar while transformed.
    [{ championName: "Gnar", rawChampionName: raw("GnarBig") }, "Gnar"],
    [{ championName: "Gnar", rawChampionName: raw("Gnar") }, "Gnar"],
    [{ championName: "Lee Sin", rawChampionName: raw("LeeSin") }, "LeeSin"],
    // Without a raw name, the letters of an English client's champion name.
    [{ championName: "Dr. Mundo" }, "DrMundo"],
    [{ championName: "Dr. Mundo", rawChampionName: "DrMundoNoUnderscore" }, "DrMundo"],
  ])("%j plays %s", (player, id) => {
    expect(championOf(player, data)?.id).toBe(id);
    expect(championIdOf(player, data)).toBe(id);
  });

  it.each([
    [{ championName: "Wukong", rawChampionName: raw("MonkeyKing") }, "MonkeyKing"],
    [{ championName: "Kai'Sa" }, "KaiSa"],
    [{ championName: "Nunu & Willump", rawChampionName: "" }, "NunuWillump"],
  ])("%j is read as the character %s", (player, name) => {
    expect(characterName(player)).toBe(name);
  });
});

describe("a champion the static data does not know", () => {
  it("has no record, keeps the game's names and is said in the log once for every page", async () => {
    const player = { championName: "新英雄", rawChampionName: raw("BrandNewHero") };
    expect(championOf(player, data)).toBeUndefined();
    expect(championIdOf(player, data)).toBe("BrandNewHero");
    expect(championNameOf(player, data)).toBe("新英雄");
    expect(championNameOf({ ...player, championName: "" }, data)).toBe("Unknown champion");
    championOf(player, data);
    const lines = () =>
      fake.calls("write_log").filter((c) => String(c.message).includes("BrandNewHero"));
    const said = {
      level: "INFO",
      message:
        'The live game names a champion the game data does not know: "game_character_displayname_BrandNewHero"',
      // The host keeps the once-only lines: another page saying it again writes nothing.
      once: true,
    };
    await vi.waitFor(() => expect(lines()).toEqual([said]));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(lines()).toEqual([said]);
  });

  it("is no champion at all for a player without one, as in Teamfight Tactics", async () => {
    const player = { championName: "", rawChampionName: "" };
    expect(championOf(player, data)).toBeUndefined();
    expect(championNameOf(player, data)).toBe("Unknown champion");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(
      fake.calls("write_log").filter((c) => String(c.message).endsWith('does not know: ""')),
    ).toEqual([]);
  });
});

describe("liveGameState", () => {
  const spectated = () => {
    const raw = midGame() as unknown as Record<string, unknown>;
    raw.activePlayer = { error: "Spectator mode doesn't currently support this feature" };
    return readLiveGame(raw);
  };

  it.each<[string, () => ReturnType<typeof midGame>, ReturnType<typeof liveGameState>]>([
    ["a game the user plays", midGame, { kind: "playing" }],
    [
      "a raw name of a known champion",
      () => withCharacter(midGame(), userRiotId, "FiddleSticks", "菲德提克"),
      { kind: "playing" },
    ],
    [
      "a champion the data does not know",
      () => withCharacter(midGame(), userRiotId, "Zaahen", "亚恒"),
      { kind: "unknownChampion", champion: "亚恒" },
    ],
    ["a spectated game", spectated, { kind: "spectating" }],
    [
      "a user not among the players yet",
      () => ({ ...midGame(), allPlayers: [] }),
      { kind: "loading" },
    ],
  ])("%s", (_what, live, state) => {
    expect(liveGameState(live(), data)).toEqual(state);
  });

  it("draws no minimap for a spectator", () => {
    expect(minimapGame(spectated(), data)).toBeNull();
    expect(minimapGame(midGame(), data)).not.toBeNull();
  });
});
