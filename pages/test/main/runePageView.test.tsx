import { afterEach, describe, expect, it } from "vitest";
import { RunePageView } from "../../src/main/runePageView";
import type { RuneOption } from "../../src/shared/client/clientRunes";
import type { StaticData } from "../../src/shared/staticData/staticData";
import { type Mounted, mount, tabData } from "../support/tabs";

let page: Mounted | undefined;
afterEach(() => page?.unmount());

function data(): StaticData {
  const base = tabData();
  const rune = (id: number, name: string) => [id, { id, name, icon: `perk/${name}.png` }] as const;
  return {
    ...base,
    runeStyles: [
      { id: 8100, name: "Domination", icon: "perk-images/Styles/7200_Domination.png", slots: [] },
      { id: 8300, name: "Inspiration", icon: "perk-images/Styles/7203_Whimsy.png", slots: [] },
    ],
    runes: new Map([rune(8112, "Electrocute"), rune(8139, "Taste"), rune(8138, "Eyeball")]),
    spells: new Map([
      [4, { id: "SummonerFlash", name: "Flash", key: "4" }],
      [14, { id: "SummonerDot", name: "Ignite", key: "14" }],
    ]),
  };
}

const option = (fields: Partial<RuneOption>): RuneOption => ({
  primaryStyleId: 8100,
  subStyleId: 8300,
  perkIds: [8112, 8139, 8138, 9999, 8345, 8347, 5008, 5002, 5011],
  spellIds: [4, 14],
  position: "MIDDLE",
  ...fields,
});

const images = (root: Element, selector: string) =>
  [...root.querySelectorAll<HTMLImageElement>(`${selector} img`)].map((img) => [
    img.getAttribute("src")?.replace(/^.*\/cdn\//, ""),
    img.alt,
    img.width,
  ]);

describe("RunePageView", () => {
  it("shows the trees, keystone, known runes, shards, spells and the page's statistics", () => {
    const stats = { games: 1234, winRate: 0.5349, label: "All games" };
    page = mount(<RunePageView page={option({ stats })} data={data()} />);
    const view = page.root.querySelector(".rune-page")!;
    expect(images(view, ".styles")).toEqual([
      ["img/perk-images/Styles/7200_Domination.png", "Domination", 22],
      ["img/perk-images/Styles/7203_Whimsy.png", "Inspiration", 22],
    ]);
    const keystone = view.querySelector<HTMLImageElement>("img.keystone")!;
    const { alt, title, width } = keystone;
    expect([alt, title, width]).toEqual(["Electrocute", "Electrocute", 44]);
    // Unknown perks are left out; an unknown shard shows its id.
    expect(images(view, ".runes").map(([, alt]) => alt)).toEqual(["Taste", "Eyeball"]);
    const shards = view.querySelector(".shards.muted")?.textContent;
    expect(shards).toBe("Adaptive Force · 5002 · Health");
    expect(images(view, ".spells")).toEqual([
      ["15.22.1/img/spell/SummonerFlash.png", "Flash", 28],
      ["15.22.1/img/spell/SummonerDot.png", "Ignite", 28],
    ]);
    expect(view.querySelector(".page-label")?.textContent).toBe("All games");
    expect(view.querySelector(".page-source .muted")?.textContent).toBe("53% WR · 1,234 games");
  });

  it("marks a client page and leaves out an unknown tree, keystone and spells", () => {
    const unknown = option({ primaryStyleId: 1, perkIds: [1, 2, 3], spellIds: [99] });
    page = mount(<RunePageView page={unknown} data={data()} />);
    const view = page.root.querySelector(".rune-page")!;
    expect(images(view, ".styles").map(([, alt]) => alt)).toEqual(["Inspiration"]);
    expect(view.querySelector(".keystone")).toBeNull();
    expect(view.querySelectorAll(".runes img, .spells img")).toHaveLength(0);
    expect(view.querySelector(".page-source")?.textContent).toBe("Client recommendation");
  });
});
