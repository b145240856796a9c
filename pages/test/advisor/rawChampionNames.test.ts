// The game's raw character names ("FiddleSticks", Gnar's transformed "GnarBig") reach every
// surface as their champions.
import { describe, expect, it } from "vitest";
import { buildAdvice, laneBoard, panelBasis } from "../../src/advisor/buildAdvisor";
import { detectSpikes, enemySnapshot } from "../../src/advisor/spikeWatch";
import { minimapGame } from "../../src/overlay/minimapModel";
import { scoutTargets } from "../../src/overlay/scoutModel";
import { findActivePlayer, type LiveGameData } from "../../src/shared/game/liveGame";
import {
  fixtureData,
  midGame,
  playerOf,
  userRiotId,
  withCharacter,
  withItems,
} from "../fixtures/advisorFixtures";

const data = fixtureData();

/** The user Ahri plays Fiddlesticks, named as a Chinese client names it. */
const fiddlesticksUser = () => withCharacter(midGame(), userRiotId, "FiddleSticks", "远古恐惧");
/** The user's lane opponent Zed is a transformed Gnar, and the enemy Caitlyn a Fiddlesticks. */
const rawEnemies = () =>
  withCharacter(
    withCharacter(midGame(), "Shadow Step#NA1", "GnarBig", "Gnar"),
    "Piltover Sheriff#NA1",
    "FiddleSticks",
    "Fiddlesticks",
  );

describe("the user's own champion from a raw name", () => {
  it("gives build advice, the build panel's basis and the minimap's champion", () => {
    const live = fiddlesticksUser();
    const user = findActivePlayer(live)!;
    expect(buildAdvice(live, data)?.champion.id).toBe("Fiddlesticks");
    expect(panelBasis(live, data, user, data.champions.Fiddlesticks, "").champion.id).toBe(
      "Fiddlesticks",
    );
    expect(minimapGame(live, data)?.championKey).toBe(9);
  });
});

describe("an enemy's champion from a raw name", () => {
  const live = rawEnemies();
  const user = findActivePlayer(live)!;

  it.each<[string, (game: LiveGameData) => unknown, unknown]>([
    ["the advice's lane opponent", (game) => buildAdvice(game, data)?.laneOpponent?.id, "Gnar"],
    [
      "the advice's enemies",
      (game) => buildAdvice(game, data)?.enemies.some((c) => c.id === "Gnar"),
      true,
    ],
    [
      "the threat model's healers",
      (game) => buildAdvice(game, data)?.threats.healers.includes("Fiddlesticks"),
      true,
    ],
    ["the VS tab", (game) => panelBasis(game, data, user, data.champions.Ahri, "").vs?.id, "Gnar"],
    [
      "the lane board's middle lane",
      (game) => laneBoard(game, data, "ORDER").lanes.find((l) => l.position === "MIDDLE")?.enemy,
      expect.objectContaining({ championId: "Gnar", name: "Gnar" }),
    ],
    [
      "the scouting card",
      (game) => scoutTargets(game, data).find((t) => t.label === "Lane opponent")?.championId,
      "Gnar",
    ],
  ])("%s", (_surface, read, expected) => {
    expect(read(live)).toEqual(expected);
  });

  it("names the champion in a finished item's alert", () => {
    const before = enemySnapshot(live, user, data);
    const after = withItems(structuredClone(live), "Shadow Step#NA1", [3142, 3071]);
    const alerts = detectSpikes(before, enemySnapshot(after, user, data), after, user, data);
    expect(alerts.map((a) => a.text)).toContain("Gnar finished Black Cleaver");
    expect(playerOf(after, "Shadow Step#NA1").championName).toBe("Gnar");
  });
});
