import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "preact/test-utils";
import { fake } from "../fakeHost";
import type { UpdateInfo } from "../../src/shared/host/commands";
import { advance, mountPage, resetOverlayPage } from "../support/overlayPage";
import { CheckForUpdatesButton, UpdateBanner } from "../../src/main/updates";

vi.mock("../../src/shared/host/host", () => import("../fakeHost"));

const release = (version: string): UpdateInfo => ({
  version,
  currentVersion: "1.6.0",
  notes: "",
  date: null,
});

beforeEach(() => {
  fake.reset();
  vi.useFakeTimers();
  resetOverlayPage();
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response("{}")),
  );
});

afterEach(() => {
  resetOverlayPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function banner(phase: string | null) {
  const root = mountPage(<UpdateBanner phase={phase} />);
  return {
    root,
    setPhase: (next: string | null) => act(() => render(<UpdateBanner phase={next} />, root)),
    title: () => root.querySelector(".update-banner strong")?.textContent ?? null,
    status: () => root.querySelector(".update-banner span")!.textContent,
    button: () => root.querySelector(".update-banner button") as HTMLButtonElement,
  };
}

const installs = () => fake.calls("plugin:updater|download_and_install");

describe("UpdateBanner", () => {
  it("stays hidden without an update, shows one found later and never withdraws it", async () => {
    const page = banner("None");
    await advance();
    expect(page.title()).toBeNull();
    fake.offerUpdate(release("1.7.0"));
    await advance(10_000);
    expect(page.title()).toBe("Brindleway 1.7.0 is ready");
    expect(page.status()).toBe("Restarts the app in a few seconds.");
    fake.offerUpdate(null);
    await advance(10_000);
    expect(page.title()).toBe("Brindleway 1.7.0 is ready");
    fake.offerUpdate(release("1.7.1"));
    await advance(10_000);
    expect(page.title()).toBe("Brindleway 1.7.1 is ready");
  });

  it("books a click in champion select and starts when the game is over", async () => {
    fake.offerUpdate(release("1.7.0"), [
      { event: "Started", data: { contentLength: 200 } },
      { event: "Progress", data: { chunkLength: 50 } },
    ]);
    let finish!: () => void;
    fake.handle(
      "plugin:updater|download_and_install",
      () => new Promise<void>((r) => (finish = r)),
    );
    const page = banner("ChampSelect");
    await advance();
    expect(page.button().textContent).toBe("Update after game");
    act(() => page.button().click());
    await advance();
    expect(page.status()).toBe("Updates as soon as your game ends.");
    expect(page.button().textContent).toBe("After your game");
    expect(page.button().disabled).toBe(true);
    page.setPhase("InProgress");
    await advance();
    expect(installs()).toEqual([]);
    page.setPhase("WaitingForStats");
    await advance();
    expect(installs()).toEqual([{ version: "1.7.0" }]);
    expect(page.status()).toBe("Downloading… 25%");
    expect(page.button().textContent).toBe("Updating…");
    finish();
    await advance();
    expect(fake.calls("plugin:process|restart")).toHaveLength(1);
  });

  it("reports a failed installation and lets the user try again", async () => {
    fake.offerUpdate(release("1.7.0"));
    fake.handle("plugin:updater|download_and_install", () => {
      throw "signature mismatch";
    });
    const page = banner(null);
    await advance();
    act(() => page.button().click());
    await advance();
    expect(page.status()).toBe("The update didn't install. Try again.");
    expect(page.button().disabled).toBe(false);
    expect(fake.calls("write_log")).toContainEqual({
      level: "ERROR",
      message: "Update to 1.7.0 failed: signature mismatch",
    });
    expect(fake.calls("plugin:process|restart")).toEqual([]);
  });
  it("says so when the system's package manager installed the program", async () => {
    fake.offerUpdate(release("1.7.0"));
    fake.handle("plugin:updater|download_and_install", () => {
      throw "Installed by the system's package manager: update Brindleway with it.";
    });
    const page = banner(null);
    await advance();
    act(() => page.button().click());
    await advance();
    expect(page.status()).toBe(
      "Installed by the system's package manager: update Brindleway with it.",
    );
    expect(page.button().disabled).toBe(true);
    expect(fake.calls("plugin:process|restart")).toEqual([]);
  });
});

describe("CheckForUpdatesButton", () => {
  it.each<[string, () => void, string]>([
    ["no newer release", () => fake.offerUpdate(null), "Up to date ✓"],
    [
      "no network",
      () =>
        fake.handle("plugin:updater|check", () => {
          throw "offline";
        }),
      "Couldn't check",
    ],
  ])("%s", async (_name, arrange, label) => {
    arrange();
    const root = mountPage(<CheckForUpdatesButton />);
    act(() => (root.querySelector("button") as HTMLElement).click());
    await advance();
    expect(root.querySelector("button")!.textContent).toBe(label);
  });

  it("hands a found update to the banner", async () => {
    const root = mountPage(
      <>
        <UpdateBanner phase="None" />
        <CheckForUpdatesButton />
      </>,
    );
    await advance();
    expect(root.querySelector(".update-banner")).toBeNull();
    fake.offerUpdate(release("1.8.0"));
    act(() => (root.querySelector(".check-updates") as HTMLElement).click());
    await advance();
    expect(root.querySelector(".check-updates")!.textContent).toBe("Update found ↑");
    expect(root.querySelector(".update-banner strong")!.textContent).toBe(
      "Brindleway 1.8.0 is ready",
    );
  });
});
