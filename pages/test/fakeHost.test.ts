// The fake host answers as the real bridge does: values, or rejections with a plain text.

import { beforeEach, describe, expect, it, vi } from "vitest";
import { fake, invoke } from "./fakeHost";
import { currentWindow, listen } from "../src/shared/host/commands";

vi.mock("../src/shared/host/host", () => import("./fakeHost"));

beforeEach(() => fake.reset());

describe("the fake host", () => {
  it("answers lcu_request from its route table by method and path", async () => {
    fake.route("GET", "/lol-gameflow/v1/gameflow-phase", "InProgress");
    fake.route("post", "/lol-perks/v1/pages", ({ body }) => ({ id: 7, ...(body as object) }));
    const call = (method: string, path: string, body?: unknown) =>
      invoke("lcu_request", { method, path, body });
    await expect(call("GET", "/lol-gameflow/v1/gameflow-phase")).resolves.toBe("InProgress");
    await expect(call("POST", "/lol-perks/v1/pages", { name: "x" })).resolves.toEqual({
      id: 7,
      name: "x",
    });
    await expect(call("DELETE", "/lol-perks/v1/pages/7")).rejects.toBe(
      "fake host: no route for DELETE /lol-perks/v1/pages/7",
    );
    fake.route("GET", "/lol-summoner/v1/current-summoner", () => {
      throw new Error("404 Not Found: {}");
    });
    await expect(call("GET", "/lol-summoner/v1/current-summoner")).rejects.toBe(
      "404 Not Found: {}",
    );
  });

  it("plays its live_game_data script and repeats the last answer", async () => {
    await expect(invoke("live_game_data")).rejects.toBe("No game running");
    fake.scriptLive({ error: "Live Client API returned 404 Not Found" }, { value: { a: 1 } });
    await expect(invoke("live_game_data")).rejects.toBe("Live Client API returned 404 Not Found");
    await expect(invoke("live_game_data")).resolves.toEqual({ a: 1 });
    await expect(invoke("live_game_data")).resolves.toEqual({ a: 1 });
  });

  it("delivers an event to every listener until each unlistens, one removal removing one", async () => {
    const heard: string[] = [];
    const unlistens = () => fake.calls("plugin:event|unlisten");
    const hear = (name: string) => () => heard.push(name);
    const first = await listen("purchase", hear("first"));
    const second = await listen("purchase", hear("second"));
    const again = hear("again");
    const third = await listen("purchase", again);
    const fourth = await listen("purchase", again);
    fake.emit("purchase");
    first();
    first();
    fake.emit("purchase");
    expect(unlistens()).toEqual([]);
    third();
    fake.emit("purchase");
    second();
    fourth();
    fake.emit("purchase");
    expect(heard).toEqual([
      "first",
      "second",
      "again",
      "again",
      "second",
      "again",
      "again",
      "second",
      "again",
    ]);
    expect(fake.calls("plugin:event|listen")).toHaveLength(4);
    expect(unlistens()).toEqual([{ event: "purchase" }]);
    expect(fake.listenerCount("purchase")).toBe(0);
  });

  it("leaves no listener behind when the host refuses the subscription", async () => {
    const heard: string[] = [];
    await listen("heartbeat", () => heard.push("kept"));
    fake.handle("plugin:event|listen", () => {
      throw "events unavailable";
    });
    await expect(listen("heartbeat", () => heard.push("refused"))).rejects.toBe(
      "events unavailable",
    );
    fake.emit("heartbeat");
    expect(heard).toEqual(["kept"]);
  });

  it("records window calls under the page's label", async () => {
    fake.setLabel("scout");
    await currentWindow().setSize(300, 420);
    const value = { type: "Logical", width: 300, height: 420 };
    expect(fake.windowCalls).toEqual([{ label: "scout", op: "set_size", args: { value } }]);
    await expect(invoke("no_such_command")).rejects.toBe("unknown command no_such_command");
  });
});
