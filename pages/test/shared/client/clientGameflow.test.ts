import { describe, expect, it, vi } from "vitest";
import { freshClientModule, deferred } from "../../support/clientModule";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(() => import("../../../src/shared/client/clientGameflow"));

describe("getCurrentQueueId", () => {
  const SESSION = "GET /lol-gameflow/v1/session";

  it("answers from its cache for 20 s, counted from the reply", async () => {
    const now = vi.spyOn(Date, "now").mockReturnValue(0);
    const gate = deferred<unknown>();
    const lcu = client.route({ [SESSION]: () => gate.promise });
    const first = client.ops.getCurrentQueueId();
    now.mockReturnValue(5_000);
    gate.resolve({ gameData: { queue: { id: 480 } } });
    expect(await first).toBe(480);
    now.mockReturnValue(24_999);
    expect(await client.ops.getCurrentQueueId()).toBe(480);
    expect(lcu.sent).toHaveLength(1);
    now.mockReturnValue(25_000);
    await client.ops.getCurrentQueueId();
    expect(lcu.sent).toHaveLength(2);
  });

  it("caches a failed read as null", async () => {
    const now = vi.spyOn(Date, "now").mockReturnValue(1_000);
    let fail = true;
    const lcu = client.route({
      [SESSION]: () => {
        if (fail) throw "League client not running";
        return { gameData: { queue: { id: 420 } } };
      },
    });
    expect(await client.ops.getCurrentQueueId()).toBeNull();
    fail = false;
    now.mockReturnValue(20_999);
    expect(await client.ops.getCurrentQueueId()).toBeNull();
    now.mockReturnValue(21_000);
    expect(await client.ops.getCurrentQueueId()).toBe(420);
    expect(lcu.sent).toHaveLength(2);
  });
});
