import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../../src/shared/host/host", () => import("../../fakeHost"));

const statsOrigin = "https://stats.example";
vi.mock("../../../src/shared/host/deployment", () => ({ appVersion: "1.6.0", statsOrigin }));

/** A fresh page load: new report keys, and the fake host (the mocked module) reset. */
async function loadPage() {
  vi.resetModules();
  const host = await import("../../../src/shared/host/host");
  const { fake } = host as unknown as typeof import("../../fakeHost");
  fake.reset();
  const appHost = await import("../../../src/shared/host/appHost");
  const pageLog = await import("../../../src/shared/host/pageLog");
  return { fake, ...appHost, ...pageLog };
}

let fetchMock: ReturnType<typeof vi.fn>;

/** The error reports sent so far, as the statistics API receives them. */
function sentReports() {
  return fetchMock.mock.calls.map(([url, init]) => {
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({ "Content-Type": "text/plain" });
    return { url: String(url), body: JSON.parse(init.body as string) as Record<string, unknown> };
  });
}

beforeEach(() => {
  localStorage.clear();
  fetchMock = vi.fn(() => Promise.reject(new TypeError("Failed to fetch")));
  vi.stubGlobal("fetch", fetchMock);
});

afterEach(() => vi.unstubAllGlobals());

describe("error reports", () => {
  it("sends at most 10 distinct messages per page load, failed sends included", async () => {
    const { reportError } = await loadPage();
    for (let i = 1; i <= 10; i++) reportError("main", `error ${i}`);
    await Promise.resolve();
    reportError("main", "error 1");
    reportError("main", "error 11");
    reportError("main", "error 12");
    const messages = sentReports().map((r) => r.body.message);
    expect(messages).toEqual(Array.from({ length: 10 }, (_, i) => `error ${i + 1}`));

    const again = await loadPage();
    again.reportError("main", "error 11");
    expect(fetchMock).toHaveBeenCalledTimes(11);
  });

  it("keys a message by its first 200 characters and cuts message and stack", async () => {
    const { reportError } = await loadPage();
    const long = "m".repeat(600);
    reportError("overlay", long, "s".repeat(3000));
    reportError("overlay", "m".repeat(200) + "different tail");
    const [report, ...rest] = sentReports();
    expect(rest).toEqual([]);
    expect(report.url).toBe(`${statsOrigin}/api/errors`);
    expect(report.body).toEqual({
      version: "1.6.0",
      window: "overlay",
      message: "m".repeat(500),
      stack: "s".repeat(2000),
    });
    expect(Object.keys(report.body)).toEqual(["version", "window", "message", "stack"]);
  });

  it("goes to the statsUrl address when web storage holds one", async () => {
    const { reportError } = await loadPage();
    localStorage.setItem("statsUrl", "");
    reportError("hud", "first");
    localStorage.setItem("statsUrl", "http://127.0.0.1:8787");
    reportError("hud", "second");
    expect(sentReports().map((r) => r.url)).toEqual([
      `${statsOrigin}/api/errors`,
      "http://127.0.0.1:8787/api/errors",
    ]);
  });

  it("reports uncaught errors and unhandled rejections under the window label", async () => {
    const { installErrorReporting } = await loadPage();
    installErrorReporting("scout");
    const error = new Error("boom");
    error.stack = "Error: boom\n    at scout.tsx:1:1";
    window.dispatchEvent(new ErrorEvent("error", { message: "Uncaught Error: boom", error }));
    const odd = { toString: () => "odd" };
    window.dispatchEvent(new ErrorEvent("error", { message: "", error: odd }));
    const rejection = (reason: unknown) => {
      const event = new Event("unhandledrejection") as PromiseRejectionEvent;
      Object.defineProperty(event, "reason", { value: reason });
      window.dispatchEvent(event);
    };
    rejection(new TypeError("bad type"));
    rejection("League client not running");
    rejection(Object.create(null));
    const bodies = sentReports().map((r) => r.body);
    expect(bodies[0]).toEqual({
      version: "1.6.0",
      window: "scout",
      message: "Uncaught Error: boom",
      stack: error.stack,
    });
    expect(bodies[1]).toEqual({ version: "1.6.0", window: "scout", message: "odd" });
    expect(bodies[2]).toMatchObject({ message: "bad type", stack: expect.any(String) });
    expect(bodies[3]).toEqual({
      version: "1.6.0",
      window: "scout",
      message: "League client not running",
    });
    expect(bodies[4]).toEqual({ version: "1.6.0", window: "scout", message: "[object Object]" });
  });
});

describe("pageLog", () => {
  it("writes every line and reports only ERROR lines, under the page's path", async () => {
    const { fake, writeLog } = await loadPage();
    fake.handle("write_log", () => {
      throw "log file unavailable";
    });
    writeLog("INFO", "Rune page imported");
    writeLog("ERROR", "Rune import for Ahri failed: 500 Internal Server Error");
    await Promise.resolve();
    expect(fake.calls("write_log")).toEqual([
      { level: "INFO", message: "Rune page imported" },
      { level: "ERROR", message: "Rune import for Ahri failed: 500 Internal Server Error" },
    ]);
    expect(sentReports().map((r) => r.body)).toEqual([
      {
        version: "1.6.0",
        window: location.pathname,
        message: "Rune import for Ahri failed: 500 Internal Server Error",
      },
    ]);
  });

  it("gives the log path, or null when the host fails or has none", async () => {
    const { fake, getLogPath } = await loadPage();
    expect(await getLogPath()).toBe("/tmp/brindleway-fake/brindleway.log");
    fake.handle("log_path", null);
    expect(await getLogPath()).toBeNull();
    fake.handle("log_path", () => {
      throw "no log folder";
    });
    expect(await getLogPath()).toBeNull();
  });
});

describe("shell wrappers", () => {
  it.each([
    ["ChampSelect", true],
    ["GameStart", true],
    ["InProgress", true],
    ["Reconnect", true],
    ["Lobby", false],
    ["EndOfGame", false],
    ["", false],
    [null, false],
  ])("isMidGame(%j) is %s", async (phase, expected) => {
    const { isMidGame } = await loadPage();
    expect(isMidGame(phase)).toBe(expected);
  });

  it("pushes the shell preferences as the single argument prefs", async () => {
    const { fake, setShellPrefs } = await loadPage();
    await setShellPrefs({ trayOnClose: false, openOnLeague: true });
    expect(fake.calls("set_shell_prefs")).toEqual([
      { prefs: { trayOnClose: false, openOnLeague: true } },
    ]);
    fake.handle("set_shell_prefs", () => {
      throw "invalid args `prefs` for command `set_shell_prefs`";
    });
    await expect(setShellPrefs({ trayOnClose: true, openOnLeague: true })).rejects.toBe(
      "invalid args `prefs` for command `set_shell_prefs`",
    );
  });

  it("reads start with Windows as false when the shell cannot be asked", async () => {
    const { fake, getStartWithWindows, setStartWithWindows } = await loadPage();
    expect(await getStartWithWindows()).toBe(false);
    await setStartWithWindows(true);
    expect(await getStartWithWindows()).toBe(true);
    await setStartWithWindows(false);
    expect(await getStartWithWindows()).toBe(false);
    fake.handle("plugin:autostart|is_enabled", () => {
      throw "registry unavailable";
    });
    expect(await getStartWithWindows()).toBe(false);
    fake.handle("plugin:autostart|enable", () => {
      throw "access denied";
    });
    await expect(setStartWithWindows(true)).rejects.toBe("access denied");
  });

  it("checks for an update with a 20 s time-out and tells a failed check apart", async () => {
    const { fake, checkForUpdate, checkForUpdateOrError } = await loadPage();
    expect(await checkForUpdateOrError()).toEqual({ update: null, failed: false });
    fake.offerUpdate({ version: "1.7.0", currentVersion: "1.6.0", notes: "", date: null });
    const offered = await checkForUpdateOrError();
    expect(offered.failed).toBe(false);
    expect(offered.update?.version).toBe("1.7.0");
    expect(fake.calls("plugin:updater|check")).toEqual([{ timeout: 20000 }, { timeout: 20000 }]);
    fake.handle("plugin:updater|check", () => {
      throw "the signature of the manifest does not verify";
    });
    expect(await checkForUpdateOrError()).toEqual({ update: null, failed: true });
    expect(await checkForUpdate()).toBeNull();
  });

  it.each([
    [
      "with a known size",
      [
        { event: "Started", data: { contentLength: 400 } },
        { event: "Progress", data: { chunkLength: 100 } },
        { event: "Progress", data: { chunkLength: 300 } },
        { event: "Finished" },
      ],
      [0.25, 1],
    ],
    [
      "without a size",
      [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 100 } },
        { event: "Finished" },
      ],
      [],
    ],
  ] as const)("installs an update %s, then restarts", async (_name, events, expected) => {
    const { fake, checkForUpdate, installUpdate } = await loadPage();
    fake.offerUpdate({ version: "1.7.0", currentVersion: "1.6.0", notes: "", date: null }, [
      ...events,
    ]);
    const progress: number[] = [];
    await installUpdate((await checkForUpdate())!, (f) => progress.push(f));
    expect(progress).toEqual(expected);
    const order = fake.invocations
      .map((c) => c.command)
      .filter((c) => !c.endsWith("check") && !c.startsWith("plugin:event|"));
    expect(order).toEqual(["plugin:updater|download_and_install", "plugin:process|restart"]);
  });

  it("does not restart when the installation fails", async () => {
    const { fake, checkForUpdate, installUpdate } = await loadPage();
    fake.offerUpdate({ version: "1.7.0", currentVersion: "1.6.0", notes: "", date: null });
    fake.handle("plugin:updater|download_and_install", () => {
      throw "download failed";
    });
    await expect(installUpdate((await checkForUpdate())!, () => undefined)).rejects.toBe(
      "download failed",
    );
    expect(fake.calls("plugin:process|restart")).toEqual([]);
  });
});
