import { describe, expect, it, vi } from "vitest";
import { Reject } from "../../support/lcuRoutes";
import { freshClientModule, runeOption } from "../../support/clientModule";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(() => import("../../../src/shared/client/clientLobby"));

describe("lobby picks", () => {
  const LOBBY = "GET /lol-lobby/v2/lobby";
  const v1 = "PUT /lol-lobby/v1/lobby/members/localMember/player-slots";
  const v2 = "PUT /lol-lobby/v2/lobby/members/localMember/player-slots";
  const slot = (perks: unknown, extra: object = {}) => ({
    championId: 103,
    perks,
    spell1: 4,
    spell2: 7,
    ...extra,
  });
  const lobby = (slots: unknown[]) => ({
    gameConfig: { queueId: 490 },
    localMember: { playerSlots: slots },
  });
  const runeKeys = { perkIds: runeOption.perkIds, perkStyle: 8100, perkSubStyle: 8300 };
  const pick = { ...runeOption, spellIds: [14, 4] };

  it.each([
    [{ gameConfig: { queueId: 420 }, localMember: { playerSlots: [] } }, null],
    [
      { gameConfig: { queueId: 490 }, localMember: {} },
      { queueId: 490, slots: [] },
    ],
    [{ gameConfig: {} }, null],
    [null, null],
    [new Reject("404 Not Found"), null],
  ])("the lobby %j gives %j", async (reply, expected) => {
    client.route({ [LOBBY]: reply });
    expect(await client.ops.getLobbyPicks()).toEqual(expected);
  });

  it("writes runes and spells into the chosen slot, the other slots unchanged", async () => {
    const other = slot("", { championId: 55, positionPreference: "TOP" });
    const lcu = client.route({
      [LOBBY]: lobby([other, slot('{"perkIds":[1],"keep":"me"}')]),
      [v1]: null,
    });
    await client.ops.setLobbyPick(1, pick);
    expect(lcu.lines()).toEqual([LOBBY, v1]);
    const [sentOther, sentPick] = lcu.sent[1].body as Record<string, unknown>[];
    expect(sentOther).toEqual(other);
    expect({ ...sentPick, perks: JSON.parse(sentPick.perks as string) }).toEqual({
      championId: 103,
      spell1: 4,
      spell2: 14,
      perks: { perkIds: runeOption.perkIds, keep: "me", perkStyle: 8100, perkSubStyle: 8300 },
    });
  });

  it("writes back every slot of a lobby of more than five, the odd ones as they came", async () => {
    const others = [slot(""), null, slot("", { championId: 55 }), 7, slot(""), slot("", { x: 1 })];
    const lcu = client.route({
      [LOBBY]: lobby([others[0], slot(""), ...others.slice(1)]),
      [v1]: null,
    });
    await client.ops.setLobbyPick(1, pick);
    const sent = lcu.sent[1].body as unknown[];
    expect(sent).toHaveLength(7);
    expect([sent[0], ...sent.slice(2)]).toEqual(others);
    expect(sent[1]).toMatchObject({ spell1: 4, spell2: 14 });
  });

  it.each([
    ["a record stays a record", { perkIds: [1], other: 2 }, { ...runeKeys, other: 2 }],
    ["a blank text becomes the rune keys alone", "  ", JSON.stringify(runeKeys)],
    ["an unparsable text too", "{oops", JSON.stringify(runeKeys)],
    ["a number counts as empty", 7, JSON.stringify(runeKeys)],
  ])("perks: %s", async (_name, perks, sent) => {
    const lcu = client.route({ [LOBBY]: lobby([slot(perks)]), [v1]: null });
    await client.ops.setLobbyPick(0, runeOption);
    const [written] = lcu.sent[1].body as Record<string, unknown>[];
    expect(written.perks).toEqual(sent);
    expect([written.spell1, written.spell2]).toEqual([4, 7]);
  });

  it.each([
    {
      name: "falls back to v2 when v1 is missing",
      v1Answer: new Reject('404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND"}'),
      v2Answer: null,
      requests: [LOBBY, v1, v2],
      error: null,
    },
    {
      name: "passes any other failure on without trying v2",
      v1Answer: new Reject("League client not running"),
      v2Answer: null,
      requests: [LOBBY, v1],
      error: "League client not running",
    },
    {
      name: "names the last failure when both paths are missing",
      v1Answer: new Reject("400: Invalid URI format one"),
      v2Answer: new Reject("400: Invalid URI format two"),
      requests: [LOBBY, v1, v2],
      error: new Error("League didn't accept the pick update (400: Invalid URI format two)."),
    },
  ])("$name", async ({ v1Answer, v2Answer, requests, error }) => {
    const lcu = client.route({ [LOBBY]: lobby([slot("")]), [v1]: v1Answer, [v2]: v2Answer });
    const result = client.ops.setLobbyPick(0, pick);
    if (error === null) await expect(result).resolves.toBeUndefined();
    else await expect(result).rejects.toEqual(error);
    expect(lcu.lines()).toEqual(requests);
    if (requests.includes(v2)) expect(lcu.sent[2].body).toEqual(lcu.sent[1].body);
  });

  it.each([
    ["no lobby", new Reject("404 Not Found"), undefined],
    ["no slot at the index", lobby([slot("")]), undefined],
    ["a ranked lobby", { ...lobby([slot(""), slot("")]), gameConfig: { queueId: 420 } }, 103],
    ["another champion in the slot", lobby([slot(""), slot("", { championId: 55 })]), 103],
    ["no champion in the slot any more", lobby([slot(""), slot("", { championId: 0 })]), 103],
  ])("refuses a pick with %s", async (_name, reply, championId) => {
    const lcu = client.route({ [LOBBY]: reply });
    const refusal = "That pick isn't in the lobby any more.";
    await expect(client.ops.setLobbyPick(1, pick, championId)).rejects.toThrow(refusal);
    expect(lcu.lines()).toEqual([LOBBY]);
  });

  it("writes a pick that still holds the champion it was chosen for", async () => {
    const lcu = client.route({ [LOBBY]: lobby([slot(""), slot("")]), [v1]: null });
    await client.ops.setLobbyPick(1, pick, 103);
    expect(lcu.lines()).toEqual([LOBBY, v1]);
  });

  it("runs lobby-pick writes one at a time", async () => {
    const lcu = client.route({ [LOBBY]: lobby([slot(""), slot("")]), [v1]: null });
    await Promise.all([client.ops.setLobbyPick(0, pick), client.ops.setLobbyPick(1, pick)]);
    expect(lcu.lines()).toEqual([LOBBY, v1, LOBBY, v1]);
  });
});
