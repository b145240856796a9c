import { describe, expect, it, vi } from "vitest";
import { freshClientModule } from "../../support/clientModule";

vi.mock("../../../src/shared/host/host", () => ({ invoke: vi.fn() }));

const client = freshClientModule(async () => ({
  ...(await import("../../../src/shared/client/clientRequest")),
  ...(await import("../../../src/shared/game/gameCommands")),
  ...(await import("../../../src/shared/client/clientGameflow")),
}));

describe("command wrappers", () => {
  it("send the commands with their arguments and pass rejections on unchanged", async () => {
    client.invoke.mockResolvedValue("ok");
    await client.ops.lcuRequest("GET", "/lol-gameflow/v1/gameflow-phase");
    await client.ops.lcuRequest("PUT", "/x", { a: 1 });
    // An answer that is no snapshot fails as the game not answering does.
    await expect(client.ops.getLiveGameData()).rejects.toThrow("the game's snapshot is no record");
    const config = {
      inGame: true,
      itemsMode: "tab",
      lanes: false,
      scout: true,
      early: false,
      lanesPreview: false,
      minimap: true,
      minimapLeft: false,
      hud: false,
      overlayPreview: false,
    } as const;
    await client.ops.setOverlayState(config);
    expect(client.invoke.mock.calls).toEqual([
      ["lcu_request", { method: "GET", path: "/lol-gameflow/v1/gameflow-phase", body: null }],
      ["lcu_request", { method: "PUT", path: "/x", body: { a: 1 } }],
      ["live_game_data", {}, { shared: true }],
      ["set_overlay_state", { config }],
    ]);
    client.invoke.mockRejectedValue("League client not running");
    await expect(client.ops.getGameflowPhase()).rejects.toBe("League client not running");
  });
});

describe("failure tests", () => {
  it.each([
    ["500 Internal Server Error: No active delegate", true, false, false],
    [new Error("no ACTIVE delegate yet"), true, false, false],
    ['404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND"}', false, true, false],
    [new Error("400 Bad Request: Invalid URI format"), false, true, false],
    ["404 Not Found: resource_not_found", false, false, false],
    ["League client not running", false, false, true],
    ["invalid HTTP method", false, false, true],
    ['invalid path: it must begin with "/"', false, false, true],
    ["League client request not sent: too many requests are waiting", false, false, true],
    ["error sending request for https://127.0.0.1:1/x: Operation timed out", false, false, false],
    ["League client not running yet", false, false, false],
  ])("%s", (error, noDelegate, missing, notSent) => {
    expect(client.ops.isNoActiveDelegate(error)).toBe(noDelegate);
    expect(client.ops.isMissingEndpoint(error)).toBe(missing);
    expect(client.ops.neverSent(error)).toBe(notSent);
  });
});

describe("clientMessage", () => {
  const rpc =
    '500 Internal Server Error: {"errorCode": "RPC_ERROR", "httpStatus": 500, ' +
    '"implementationDetails": {}, "message": "Invalid perk selection"}';
  it.each([
    ["the client's JSON error gives its message", rpc, "Invalid perk selection"],
    ["an Error's text counts the same", new Error(rpc), "Invalid perk selection"],
    [
      "a body that is not JSON stays whole",
      "500 Internal Server Error: boom",
      "500 Internal Server Error: boom",
    ],
    [
      "a JSON body without a message stays whole",
      '404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND"}',
      '404 Not Found: {"errorCode":"RESOURCE_NOT_FOUND"}',
    ],
    [
      "an empty message stays whole",
      '400 Bad Request: {"message":" "}',
      '400 Bad Request: {"message":" "}',
    ],
    ["a text of our own stays whole", "League client not running", "League client not running"],
  ])("%s", (_name, failure, shown) => {
    expect(client.ops.clientMessage(failure)).toBe(shown);
  });

  it("keeps what a read-back found after the client's message", () => {
    const failure = new client.ops.CheckedFailure(rpc, "Your rune page was put back.");
    expect(client.ops.clientMessage(failure)).toBe(
      "Invalid perk selection Your rune page was put back.",
    );
    expect(failure.message).toBe(`${rpc} Your rune page was put back.`);
  });
});

describe("idSegment", () => {
  it.each([
    [42, "42"],
    [0, "0"],
    [-1, null],
    [1.5, null],
    [Number.NaN, null],
    ["42", null],
    [2 ** 60, null],
  ])("%s", (value, segment) => {
    if (segment === null) expect(() => client.ops.idSegment(value, "id")).toThrow("id is not");
    else expect(client.ops.idSegment(value, "id")).toBe(segment);
  });
});
