// With BW_STYLE_DUMP=<folder>, every screenshot the browser tests take first writes the computed
// style of every element of its page's body (and of their ::before and ::after), with each
// element's own text, into a text file of that folder; the main window's are written at 1920x1080
// and 1280x720 as well. Two runs, before and after a change to the style sheets, compare with
// `diff -r`: a change that moves rules between sheets and keeps what the player sees leaves no
// difference but the page's state (a text, a tooltip that a run's timing shows or not, which the
// two runs of one build show as well). Without the variable it does nothing.
// A setup file of vitest.e2e.config.ts.

import { mkdirSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import {
  chromium,
  type Browser,
  type BrowserContext,
  type Locator,
  type Page,
} from "playwright-core";
import { expect } from "vitest";

const folder = process.env.BW_STYLE_DUMP;
const mainWindowSizes = [
  { width: 1920, height: 1080 },
  { width: 1280, height: 720 },
];

/** Each element's computed style, one line per property that differs from its parent's (the
 * first element's in full), so that two dumps of the same tree differ only where a style does. */
async function computedStyles(page: Page): Promise<string> {
  // The page's own transitions and entry animations play out first; a property that a never-ending
  // animation moves is left out, as its value depends on the moment.
  await page
    .waitForFunction(
      () =>
        document
          .getAnimations()
          .every(
            (a) =>
              a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity,
          ),
      undefined,
      { timeout: 10_000 },
    )
    .catch(() => undefined);
  return page.evaluate(() => {
    const moving = new Map<Element, Set<string>>();
    for (const animation of document.getAnimations()) {
      const effect = animation.effect as KeyframeEffect | null;
      const target = effect?.target;
      if (!effect || !target) continue;
      const names = moving.get(target) ?? new Set<string>();
      for (const frame of effect.getKeyframes()) {
        for (const key of Object.keys(frame)) {
          names.add(key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`));
        }
      }
      moving.set(target, names);
    }
    const lines: string[] = [];
    const describe = (style: CSSStyleDeclaration, base: CSSStyleDeclaration | null) => {
      const out: string[] = [];
      for (let i = 0; i < style.length; i++) {
        const name = style.item(i);
        const value = style.getPropertyValue(name);
        if (!base || base.getPropertyValue(name) !== value) out.push(`  ${name}: ${value}`);
      }
      // Custom properties come in no fixed order.
      return out.sort();
    };
    const walk = (el: Element, path: string, parent: CSSStyleDeclaration | null) => {
      const own = getComputedStyle(el);
      const skip = moving.get(el);
      lines.push(path);
      const ownLines = describe(own, parent).filter(
        (line) => !skip?.has(line.trim().split(":")[0]),
      );
      lines.push(...ownLines);
      // The element's own text: a size that differs with it is the page's state, not its style.
      const text = [...el.childNodes]
        .filter((node) => node.nodeType === Node.TEXT_NODE)
        .map((node) => node.textContent?.trim())
        .filter(Boolean)
        .join(" ");
      if (text) lines.push(`  (text) ${text}`);
      for (const pseudo of ["::before", "::after"]) {
        const style = getComputedStyle(el, pseudo);
        if (style.content === "none" || style.content === "normal") continue;
        lines.push(`${path}${pseudo}`, ...describe(style, own));
      }
      // Each child by its tag, classes and place among its parent's children.
      [...el.children].forEach((child, index) => {
        if (child.tagName === "HEAD") return;
        const classes = [...child.classList].map((c) => `.${c}`).join("");
        walk(child, `${path} > ${child.tagName.toLowerCase()}${classes}:${index}`, own);
      });
    };
    walk(document.documentElement, "html", null);
    return lines.join("\n") + "\n";
  });
}

let shots = 0;

async function dump(page: Page, shot: string): Promise<void> {
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  const test = expect.getState();
  const file = basename(test.testPath ?? "unknown").replace(/\.e2e\.ts$/, "");
  const name = `${file}-${String(++shots).padStart(2, "0")}-${shot}`;
  const viewport = page.viewportSize();
  const url = new URL(page.url());
  const header = `${test.currentTestName}\n${url.pathname}${url.search}${url.hash}\n`;
  const size = viewport ? `${viewport.width}x${viewport.height}` : "unknown";
  writeFileSync(join(folder, `${name}.txt`), `${header}${size}\n${await computedStyles(page)}`);
  if (!viewport || !url.pathname.endsWith("/index.html")) return;
  for (const other of mainWindowSizes) {
    await page.setViewportSize(other);
    const text = `${header}${other.width}x${other.height}\n${await computedStyles(page)}`;
    writeFileSync(join(folder, `${name}-${other.width}x${other.height}.txt`), text);
  }
  await page.setViewportSize(viewport);
  await computedStyles(page);
}

const shotName = (options?: { path?: string }) =>
  options?.path ? basename(options.path).replace(/\.png$/, "") : "shot";

let patched = false;

/** Puts the dump before the screenshots of the page's class and of its locators' class. */
function patch(page: Page): void {
  if (patched) return;
  patched = true;
  const pageClass = Object.getPrototypeOf(page) as Page;
  const pageShot = pageClass.screenshot;
  pageClass.screenshot = async function (this: Page, options) {
    await dump(this, shotName(options));
    return pageShot.call(this, options);
  };
  const locatorClass = Object.getPrototypeOf(page.locator("html")) as Locator;
  const locatorShot = locatorClass.screenshot;
  locatorClass.screenshot = async function (this: Locator, options) {
    await dump(this.page(), shotName(options));
    return locatorShot.call(this, options);
  };
}

function watch(context: BrowserContext): BrowserContext {
  context.on("page", patch);
  return context;
}

if (folder) {
  const launch = chromium.launch.bind(chromium);
  chromium.launch = async (options) => {
    const browser: Browser = await launch(options);
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (contextOptions) => watch(await newContext(contextOptions));
    return browser;
  };
  const persistent = chromium.launchPersistentContext.bind(chromium);
  chromium.launchPersistentContext = async (profile, options) =>
    watch(await persistent(profile, options));
}
