// Debian's chromium, headless, driven by playwright-core, with a fresh profile per launch.

import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  chromium,
  type BrowserContext,
  type Browser as Chromium,
  type Page,
} from "playwright-core";

export const chromiumPath = process.env.BW_CHROMIUM ?? "/usr/bin/chromium";

const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

function checkChromium(): void {
  if (!existsSync(chromiumPath)) {
    throw new Error(`chromium not found at ${chromiumPath}: run scripts/install-deps.sh`);
  }
}

export interface Browser {
  context: BrowserContext;
  close(): Promise<void>;
}

export async function launchBrowser(): Promise<Browser> {
  checkChromium();
  const profile = await mkdtemp(join(tmpdir(), "brindleway-e2e-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 800, height: 600 },
    args: chromiumArgs,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** The browser alone, for tests that open fresh contexts (one per window size and screen). */
export async function launchChromium(): Promise<Chromium> {
  checkChromium();
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
}

/** Lets the context reach only `origin` (the served pages and what is routed on top later):
 * every other request is refused, and its address added to `blocked` when given. */
export async function keepToOrigin(
  context: BrowserContext,
  origin: string,
  blocked?: string[],
): Promise<void> {
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith(origin + "/")) return route.continue();
    blocked?.push(url);
    return route.abort();
  });
}

/** Waits until the page's entry animations have played out: every animation that is running is
 * one that never ends (a pulse is a part of the picture, not a change to wait for). Layout read
 * before then can still be moving. */
export async function entryPlayedOut(page: Page): Promise<void> {
  await page.waitForFunction(() =>
    document
      .getAnimations()
      .every(
        (a) => a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity,
      ),
  );
}
