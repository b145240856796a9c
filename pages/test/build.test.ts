// @vitest-environment node
// Builds the six pages as `npm run build` does (into a temporary folder) and checks each HTML
// entry: the start-up convention, and no inline script or style for the security policy to block.

import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Window } from "happy-dom";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const root = resolve(__dirname, "..");
const outDir = mkdtempSync(join(tmpdir(), "brindleway-pages-"));

beforeAll(async () => {
  await build({
    root,
    configFile: join(root, "vite.config.ts"),
    logLevel: "silent",
    build: { outDir, emptyOutDir: true },
  });
}, 120_000);

afterAll(() => rmSync(outDir, { recursive: true, force: true }));

function parse(file: string): Document {
  const window = new Window();
  window.document.write(readFileSync(join(outDir, file), "utf8"));
  return window.document as unknown as Document;
}

// A rule of each sheet that tells it apart in the built CSS.
const sharedSheet = "body.overlay{";
const mainSheet = "body.app{";

const pages: [string, string, string, boolean][] = [
  ["index.html", "Brindleway", "app", true],
  ["overlay.html", "Brindleway Overlay", "overlay", false],
  ["lanes.html", "Brindleway Lanes", "overlay", false],
  ["minimap.html", "Brindleway Minimap", "overlay", false],
  ["hud.html", "Brindleway HUD", "overlay", false],
  ["scout.html", "Brindleway Scouting", "overlay", false],
];

/** The CSS text that a page links. */
function linkedCss(doc: Document): string {
  return [...doc.querySelectorAll('link[rel="stylesheet"]')]
    .map((link) => readFileSync(join(outDir, link.getAttribute("href")!), "utf8"))
    .join("\n")
    .replace(/\s+/g, "");
}

describe("the built pages", () => {
  it("are exactly the six pages", () => {
    const html = readdirSync(outDir).filter((f) => f.endsWith(".html"));
    expect(html.sort()).toEqual(pages.map(([file]) => file).sort());
  });

  it.each(pages)("%s starts by the convention", (file, title, bodyClass, loadsMainSheet) => {
    const doc = parse(file);
    expect(doc.documentElement.getAttribute("lang")).toBe("en");
    expect(doc.querySelector("meta[charset]")?.getAttribute("charset")).toBe("UTF-8");
    expect(doc.querySelector('meta[name="viewport"]')?.getAttribute("content")).toBe(
      "width=device-width, initial-scale=1.0",
    );
    expect(doc.title).toBe(title);
    expect(doc.body.className).toBe(bodyClass);
    const root = doc.getElementById("root");
    expect(root?.parentElement).toBe(doc.body);
    expect(root?.childNodes.length).toBe(0);
    expect(doc.querySelectorAll('script[type="module"][src]')).toHaveLength(1);
    // Every page loads the shared sheet; only the main page loads the main window's own.
    const css = linkedCss(doc);
    expect(css).toContain(sharedSheet);
    expect(css.includes(mainSheet)).toBe(loadsMainSheet);
  });

  it.each(pages.map(([file]) => file))("%s holds no inline script or style", (file) => {
    const doc = parse(file);
    for (const script of doc.querySelectorAll("script")) {
      expect(script.getAttribute("src"), "a script without src").toBeTruthy();
      expect(script.textContent?.trim()).toBe("");
    }
    expect(doc.querySelectorAll("style")).toHaveLength(0);
    for (const element of doc.querySelectorAll("*")) {
      const inline = element.getAttributeNames().filter((n) => n === "style" || n.startsWith("on"));
      expect(inline, `<${element.tagName.toLowerCase()}>`).toEqual([]);
    }
    const raw = readFileSync(join(outDir, file), "utf8");
    expect(raw).not.toMatch(/javascript:|data:text\/javascript/i);
  });
});

describe("the type in the build", () => {
  // Names in Chinese, Japanese or Korean show as boxes where no font has their glyphs: every font
  // stack a page sets, its custom properties resolved, falls back to Noto Sans CJK, after the
  // generic family so that it never draws the Latin text (the linked CSS comes without blanks).
  it.each(pages.map(([file]) => file))("%s falls back to a CJK font everywhere", (file) => {
    const css = linkedCss(parse(file));
    const properties = new Map(
      [...css.matchAll(/(--[\w-]+):([^;}]+)/g)].map(([, name, value]) => [name, value]),
    );
    const resolved = (value: string): string =>
      value.replace(/var\((--[\w-]+)\)/g, (_all, name: string) =>
        resolved(properties.get(name) ?? ""),
      );
    const stacks = [...css.matchAll(/font-family:([^;}]+)/g)].map(([, value]) => resolved(value));
    expect(stacks.length).toBeGreaterThan(0);
    for (const stack of stacks) expect(stack).toMatch(/sans-serif,"?NotoSansCJKSC"?,.*KR"?$/);
  });
});

describe("the host bridge in the build", () => {
  it("is the real one, never the test fake", () => {
    const scripts = readdirSync(join(outDir, "assets"))
      .filter((f) => f.endsWith(".js"))
      .map((f) => readFileSync(join(outDir, "assets", f), "utf8"))
      .join("\n");
    expect(scripts).toContain("__bwHost");
    expect(scripts).not.toContain("__bwFake");
  });
});
