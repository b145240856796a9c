import { describe, expect, it, vi } from "vitest";
import { Reject } from "../../support/lcuRoutes";
import { freshClientModule } from "../../support/clientModule";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(() => import("../../../src/shared/client/clientChampSelect"));

describe("getChampSelectState", () => {
  const session = {
    localPlayerCellId: 2,
    myTeam: [
      { cellId: 1, championId: 64 },
      {
        cellId: 2,
        championId: 0,
        championPickIntent: 103,
        assignedPosition: "middle",
        spell1Id: 14,
        spell2Id: 4,
      },
      { cellId: 3, championId: 0 },
    ],
    theirTeam: [{ championId: 266 }, { championId: 0 }, { championId: 64 }],
    bans: { myTeamBans: [17, 0], theirTeamBans: [266, 55] },
    actions: [
      [
        { championId: 200, completed: true },
        { championId: 201, completed: false },
      ],
      [{ championId: 103, completed: true }],
    ],
    benchChampions: [12, { championId: 13 }, 0, { championId: 0 }],
  };

  it("builds the player's state from both sessions", async () => {
    const lcu = client.route({
      "GET /lol-champ-select/v1/session": session,
      "GET /lol-gameflow/v1/session": { map: { id: 12 } },
    });
    expect(await client.ops.getChampSelectState()).toEqual({
      championId: 103,
      locked: false,
      position: "middle",
      mapId: 12,
      mode: { kind: "aram", name: "ARAM", queue: null, custom: false },
      spell1Id: 14,
      spell2Id: 4,
      enemies: [266, 64],
      unavailable: [266, 64, 17, 55, 200, 103],
      bench: [12, 13],
    });
    expect(lcu.lines()).toEqual([
      "GET /lol-champ-select/v1/session",
      "GET /lol-gameflow/v1/session",
    ]);
  });

  it("takes map 11 without a gameflow session and the picked champion when locked", async () => {
    const locked = { ...session, myTeam: [{ cellId: 2, championId: 7, championPickIntent: 103 }] };
    client.route({
      "GET /lol-champ-select/v1/session": locked,
      "GET /lol-gameflow/v1/session": new Reject("404 Not Found"),
    });
    expect(await client.ops.getChampSelectState()).toMatchObject({
      championId: 7,
      locked: true,
      position: "",
      mapId: 11,
    });
  });

  it("is null when the player is not in the team, without reading the gameflow", async () => {
    const lcu = client.route({
      "GET /lol-champ-select/v1/session": { ...session, localPlayerCellId: 9 },
    });
    expect(await client.ops.getChampSelectState()).toBeNull();
    expect(lcu.sent).toHaveLength(1);
  });

  it("rejects with the client's error outside champion select", async () => {
    client.route({
      "GET /lol-champ-select/v1/session": new Reject("404 Not Found: No active delegate"),
    });
    await expect(client.ops.getChampSelectState()).rejects.toBe(
      "404 Not Found: No active delegate",
    );
  });
});
