// One full build advice for a ten-player Summoner's Rift snapshot, over the whole real item set
// when the game data is beside the repository, and over the trimmed test data.
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { bench, describe } from "vitest";
import {
  buildAdvice,
  buildPanelData,
  findActivePlayer,
  panelBasis,
  statsBlend,
} from "../src/advisor/buildAdvisor";
import type { StaticData } from "../src/shared/staticData/staticData";
import {
  championDetail,
  fixtureData,
  midGame,
  slotOptions,
  staticDataOf,
} from "../test/fixtures/advisorFixtures";

const gameData = resolve(__dirname, "../../../shared/fixtures/ddragon/15.22.1");

function realData(): StaticData | null {
  if (!existsSync(resolve(gameData, "item.json"))) return null;
  const read = (file: string) => JSON.parse(readFileSync(resolve(gameData, file), "utf8")).data;
  return staticDataOf(read("item.json"), read("champion.json"));
}

const live = midGame();
const blend = statsBlend(championDetail());
const real = realData();
const trimmed = fixtureData();

describe("buildAdvice, ten players", () => {
  if (real) bench("real item set", () => void buildAdvice(live, real, 4, blend, "Zed"));
  bench("trimmed test data", () => void buildAdvice(live, trimmed, 4, blend, "Zed"));
});

// What the build panel computes once a second, after its fetches.
describe("build panel data, one poll", () => {
  const stats = { slot: slotOptions(), detail: championDetail() };
  const panel = (data: StaticData) => {
    const user = findActivePlayer(live)!;
    const basis = panelBasis(live, data, user, data.champions.Ahri, "Zed");
    return buildPanelData(live, data, basis, "general", stats, []);
  };
  if (real) bench("real item set", () => void panel(real));
  bench("trimmed test data", () => void panel(trimmed));
});
