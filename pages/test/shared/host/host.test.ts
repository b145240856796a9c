import { afterEach, describe, expect, it, vi } from "vitest";
import {
  appCommands,
  callApp,
  checkUpdate,
  currentWindow,
  listen,
} from "../../../src/shared/host/commands";
import { getLiveGameData } from "../../../src/shared/game/gameCommands";
import { invoke } from "../../../src/shared/host/host";

interface Call {
  url: string;
  method: string;
  body: unknown;
}

// Answers the command channel from a table: command -> [status, body text].
function fakeHost(answers: Record<string, [number, string]>): Call[] {
  const calls: Call[] = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    calls.push({ url, method: init.method ?? "GET", body: JSON.parse(String(init.body)) });
    const command = decodeURIComponent(url.replace("ipc://localhost/", ""));
    const unknown: [number, string] = [400, JSON.stringify(`Command ${command} not found`)];
    const [status, text] = answers[command] ?? unknown;
    return new Response(status === 204 ? null : text, { status });
  });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe("invoke", () => {
  it("posts JSON arguments to the encoded command and reads the answer", async () => {
    const calls = fakeHost({
      "plugin:window|is_maximized": [200, "true"],
      log_path: [200, ""],
      write_log: [400, JSON.stringify("invalid args `message` for command `write_log`")],
    });
    expect(await invoke("plugin:window|is_maximized")).toBe(true);
    expect(calls[0]).toEqual({
      url: "ipc://localhost/plugin%3Awindow%7Cis_maximized",
      method: "POST",
      body: {},
    });
    expect(await invoke("log_path")).toBeNull();
    await expect(invoke("write_log", { level: "INFO" })).rejects.toBe(
      "invalid args `message` for command `write_log`",
    );
    expect(calls[2].body).toEqual({ level: "INFO" });
  });

  it("turns a channel failure into an error text", async () => {
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Load failed");
    });
    await expect(invoke("log_path")).rejects.toBe(
      "the host did not answer log_path: TypeError: Load failed",
    );
  });
});

describe("invoke through the host's direct channel", () => {
  afterEach(() => {
    delete window.__bwChannel;
  });

  // Answers the direct channel from a table: command -> [status, text]; records each call.
  function directHost(answers: Record<string, [number, string]>): [string, unknown][] {
    const calls: [string, unknown][] = [];
    window.__bwChannel = (command, body, done) => {
      calls.push([command, JSON.parse(body)]);
      const [status, text] = answers[command] ?? [400, JSON.stringify(`${command} not found`)];
      queueMicrotask(() => done(status, text));
    };
    return calls;
  }

  it("takes the channel in place of the command channel's fetch", async () => {
    const fetched = fakeHost({});
    const calls = directHost({
      live_game_data: [200, '{"gameData":{"gameTime":600}}'],
      log_path: [200, ""],
      write_log: [400, JSON.stringify("invalid args `message` for command `write_log`")],
      lcu_request: [502, JSON.stringify({ status: 502 })],
    });
    expect(await invoke("live_game_data")).toEqual({ gameData: { gameTime: 600 } });
    expect(await invoke("log_path")).toBeNull();
    await expect(invoke("write_log", { level: "INFO" })).rejects.toBe(
      "invalid args `message` for command `write_log`",
    );
    await expect(invoke("lcu_request")).rejects.toBe('{"status":502}');
    expect(calls).toEqual([
      ["live_game_data", {}],
      ["log_path", {}],
      ["write_log", { level: "INFO" }],
      ["lcu_request", {}],
    ]);
    expect(fetched).toEqual([]);
  });

  it("marks the game's snapshot as a read that pages may share, and nothing else", async () => {
    const shared: [string, boolean | undefined][] = [];
    window.__bwChannel = (command, _body, done, isShared) => {
      shared.push([command, isShared]);
      done(200, "null");
    };
    await getLiveGameData().catch(() => undefined);
    await callApp(appCommands.logPath);
    await callApp(appCommands.lcuRequest, { method: "GET", path: "/x" });
    expect(shared).toEqual([
      ["live_game_data", true],
      ["log_path", false],
      ["lcu_request", false],
    ]);
  });

  it("hands back the held value of a shared read answered with the same text, unparsed", async () => {
    const [one, two] = ['{"gameData":{"gameTime":1}}', '{"gameData":{"gameTime":2}}'];
    const answers = [one, one, two, two];
    let next = 0;
    window.__bwChannel = (command, _body, done) =>
      done(command === "live_game_data" && next === 4 ? 503 : 200, answers[next++] ?? '"down"');
    const first = await getLiveGameData();
    const again = await getLiveGameData();
    const moved = await getLiveGameData();
    const movedAgain = await getLiveGameData();
    expect(again).toBe(first);
    expect(moved).not.toBe(first);
    expect(moved.gameData.gameTime).toBe(2);
    expect(movedAgain).toBe(moved);
    await expect(getLiveGameData()).rejects.toBe("down");
    // A read that is not shared is parsed afresh each time.
    window.__bwChannel = (_command, _body, done) => done(200, '{"a":1}');
    const [a, b] = [await invoke("log_path"), await invoke("log_path")];
    expect(a).toEqual(b);
    expect(a).not.toBe(b);
  });

  it("turns an unreachable host into an error text", async () => {
    window.__bwChannel = (_command, _body, done) => done(0, "the page is closing");
    await expect(invoke("log_path")).rejects.toBe(
      "the host did not answer log_path: the page is closing",
    );
  });
});

describe("events", () => {
  it("reach every handler of the name until the last one stops listening", async () => {
    const calls = fakeHost({
      "plugin:event|listen": [200, "null"],
      "plugin:event|unlisten": [200, "null"],
    });
    const seen: unknown[] = [];
    const stopA = await listen("purchase", (p) => seen.push(["a", p]));
    const stopB = await listen("purchase", (p) => seen.push(["b", p]));
    window.__bwHost!.dispatch("purchase", null);
    window.__bwHost!.dispatch("heartbeat", null);
    stopA();
    window.__bwHost!.dispatch("purchase", 1);
    stopB();
    window.__bwHost!.dispatch("purchase", 2);
    await Promise.resolve();
    expect(seen).toEqual([
      ["a", null],
      ["b", null],
      ["b", 1],
    ]);
    expect(calls.map((c) => [decodeURIComponent(c.url), c.body])).toEqual([
      ["ipc://localhost/plugin:event|listen", { event: "purchase" }],
      ["ipc://localhost/plugin:event|listen", { event: "purchase" }],
      ["ipc://localhost/plugin:event|unlisten", { event: "purchase" }],
    ]);
  });
});

describe("the current window and the updater", () => {
  it("sends logical sizes", async () => {
    const calls = fakeHost({ "plugin:window|set_size": [200, "null"] });
    await currentWindow().setSize(340, 212.5);
    expect(calls[0].body).toMatchObject({ value: { type: "Logical", width: 340, height: 212.5 } });
  });

  it("offers an update and forwards the download's progress while it runs", async () => {
    const info = { version: "1.7.0", currentVersion: "1.6.0", notes: "n", date: null };
    fakeHost({
      "plugin:updater|check": [200, JSON.stringify(info)],
      "plugin:event|listen": [200, "null"],
      "plugin:event|unlisten": [200, "null"],
      "plugin:updater|download_and_install": [200, "null"],
    });
    const update = await checkUpdate(5000);
    expect(update).toMatchObject(info);
    const events: unknown[] = [];
    const original = globalThis.fetch;
    vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
      if (decodeURIComponent(url).endsWith("download_and_install")) {
        window.__bwHost!.dispatch("updater://progress", { event: "Finished" });
      }
      return original(url, init);
    });
    await update!.downloadAndInstall((e) => events.push(e));
    window.__bwHost!.dispatch("updater://progress", { event: "Finished" });
    expect(events).toEqual([{ event: "Finished" }]);
  });

  it("answers null when no update is offered", async () => {
    fakeHost({ "plugin:updater|check": [200, "null"] });
    expect(await checkUpdate()).toBeNull();
  });
});
