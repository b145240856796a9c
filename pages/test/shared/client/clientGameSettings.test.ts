import { describe, expect, it, vi } from "vitest";
import { Reject } from "../../support/lcuRoutes";
import { freshClientModule } from "../../support/clientModule";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(() => import("../../../src/shared/client/clientGameSettings"));

describe("game settings", () => {
  const SETTINGS = "/lol-game-settings/v1/game-settings";

  it.each([
    [{ General: { WindowMode: 0 } }, "fullscreen"],
    [{ General: { WindowMode: 1 } }, "windowed"],
    [{ General: { WindowMode: 2 } }, "borderless"],
    [{ General: { WindowMode: 3 } }, null],
    [{ General: {} }, null],
    [{}, null],
  ])("window mode of %j is %j", async (reply, mode) => {
    client.route({ [`GET ${SETTINGS}`]: reply });
    expect(await client.ops.getWindowMode()).toBe(mode);
  });

  it("rejects a null settings reply", async () => {
    client.route({ [`GET ${SETTINGS}`]: null });
    await expect(client.ops.getWindowMode()).rejects.toThrow();
  });

  it("sets borderless and saves, ignoring a failed save", async () => {
    const lcu = client.route({
      [`PATCH ${SETTINGS}`]: null,
      "POST /lol-game-settings/v1/save": new Reject("500"),
    });
    await client.ops.setBorderless();
    expect(lcu.sent).toEqual([
      { method: "PATCH", path: SETTINGS, body: { General: { WindowMode: 2 } } },
      { method: "POST", path: "/lol-game-settings/v1/save", body: null },
    ]);
  });

  it("does not save when the change is refused", async () => {
    const lcu = client.route({ [`PATCH ${SETTINGS}`]: new Reject("400 Bad Request") });
    await expect(client.ops.setBorderless()).rejects.toBe("400 Bad Request");
    expect(lcu.sent).toHaveLength(1);
  });
});
