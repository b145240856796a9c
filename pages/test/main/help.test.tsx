import { afterEach, describe, expect, it, vi } from "vitest";
import { disclaimerText } from "../../src/shared/ui/blocks";
import { HelpTab } from "../../src/main/help";
import { type HelpStep, helpTopicsFor } from "../../src/main/helpTopics";
import { type Mounted, click, mount } from "../support/tabs";

// The Windows wording; the Linux one differs only where the table below says.
vi.mock("../../src/shared/host/deployment", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../src/shared/host/deployment")>()),
  platform: "windows",
}));

let page: Mounted | undefined;

afterEach(() => {
  page?.unmount();
  page = undefined;
  vi.unstubAllGlobals();
});

function openTab() {
  const fetch = vi.fn();
  vi.stubGlobal("fetch", fetch);
  page = mount(<HelpTab />);
  return { root: page.root, fetch };
}

const topics = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>(".help-topic")];
const question = (root: HTMLElement, text: string) =>
  topics(root).find((t) => t.querySelector(".help-question span")?.textContent === text);

describe("HelpTab", () => {
  it("lists sections and closed questions with the disclaimer; fetches nothing", () => {
    const { root, fetch } = openTab();
    expect(root.querySelector("h1")?.textContent).toBe("Help");
    expect(root.querySelector(".large-title p")?.textContent).toBe(
      "Step-by-step fixes for the usual problems",
    );
    const sections = [...root.querySelectorAll(".help-section")].map((s) => [
      s.querySelector("h2.help-heading")?.textContent,
      s.querySelectorAll(".help-list .help-topic").length,
    ]);
    expect(sections).toEqual([
      ["Overlays", 6],
      ["The app", 4],
    ]);
    expect(root.querySelector(".help-answer")).toBeNull();
    expect(root.querySelector("p.muted.small")?.textContent).toBe(disclaimerText);
    expect(fetch).not.toHaveBeenCalled();
  });

  it("opens questions independently, numbering each answer from one, with bold runs", async () => {
    const { root } = openTab();
    const overlays = question(root, "The overlays don't show up in game")!;
    const install = question(root, "Windows says “Windows protected your PC” when installing")!;
    await click(overlays.querySelector("button"));
    await click(install.querySelector("button"));
    expect(topics(root).filter((t) => t.classList.contains("open"))).toEqual([overlays, install]);
    expect(overlays.querySelector("button")?.getAttribute("aria-expanded")).toBe("true");
    const steps = [...overlays.querySelectorAll(".help-answer ol li")];
    expect(steps[1].textContent).toBe(
      "Set Window Mode to Borderless. Overlays can't draw over exclusive Fullscreen; Borderless looks the same on one monitor.",
    );
    expect([...steps[1].querySelectorAll("b")].map((b) => b.textContent)).toEqual([
      "Window Mode",
      "Borderless",
    ]);
    expect(overlays.querySelector(".help-note")?.textContent).toBe(
      "When League is set to Fullscreen, Brindleway shows a Switch to Borderless button on Home and Settings that does this for you.",
    );
    expect(install.querySelectorAll(".help-answer ol").length).toBe(1);
    expect(install.querySelector(".help-answer ol li")?.textContent).toBe("Click More info.");
    await click(overlays.querySelector("button"));
    expect(overlays.querySelector(".help-answer")).toBeNull();
    expect(install.classList.contains("open")).toBe(true);
  });

  it("shows no note paragraph for a topic without a note", async () => {
    const { root } = openTab();
    const plain = question(root, "Home is empty or a player's profile won't load")!;
    await click(plain.querySelector("button"));
    expect(plain.querySelectorAll(".help-answer li").length).toBe(2);
    expect(plain.querySelector(".help-note")).toBeNull();
  });

  it("starts every visit with all questions closed", async () => {
    const { root } = openTab();
    await click(topics(root)[0].querySelector("button"));
    page!.unmount();
    page = mount(<HelpTab />);
    expect(page.root.querySelector(".help-topic.open")).toBeNull();
  });
});

describe("helpTopicsFor", () => {
  const questions = (platform: "windows" | "linux") =>
    helpTopicsFor(platform).flatMap((section) => section.topics.map((topic) => topic.question));
  const stepText = (step: HelpStep) =>
    typeof step === "string"
      ? step
      : step.map((run) => (typeof run === "string" ? run : run.bold)).join("");
  const stepsOf = (platform: "windows" | "linux", question: string) =>
    helpTopicsFor(platform)
      .flatMap((section) => section.topics)
      .find((topic) => topic.question === question)!
      .steps.map(stepText);

  it("leaves out the Windows installer's warning on Linux and keeps every other question", () => {
    const install = "Windows says “Windows protected your PC” when installing";
    expect(questions("windows")).toContain(install);
    expect(questions("linux")).toEqual(questions("windows").filter((q) => q !== install));
  });

  it.each([
    [
      "Another app's overlay covers Brindleway or flickers",
      (steps: string[]) => steps.some((step) => step.startsWith("Xbox Game Bar:")),
    ],
    [
      "The desktop icon still shows the old logo after an update",
      (steps: string[]) => steps.some((step) => step.includes("Windows")),
    ],
  ])("words %s for the platform", (question, namesWindows) => {
    expect(namesWindows(stepsOf("windows", question))).toBe(true);
    expect(namesWindows(stepsOf("linux", question))).toBe(false);
  });
});
