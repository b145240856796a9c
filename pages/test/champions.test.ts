// The champion of a live player: the game's raw names against the static data's ids.
import { describe, expect, it, vi } from "vitest";
import { characterName, championIdOf, championNameOf, championOf } from "../src/shared/champions";
import { fake } from "./fakeHost";
import { fixtureData } from "./fixtures/advisorFixtures";

vi.mock("../src/shared/host", () => import("./fakeHost"));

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
  it("has no record, keeps the game's names and is said in the log once", async () => {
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
    };
    await vi.waitFor(() => expect(lines()).toEqual([said]));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(lines()).toEqual([said]);
  });
});
