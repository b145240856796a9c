// One browser over the built pages for a test file: the pages served from dist-e2e, chromium
// kept to their origin, the statistics service and the CDN answered from the fixtures, and the
// folder the screenshots go to.

import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { keepToOrigin, launchBrowser, type Browser } from "./browser";
import { startServer, type PageServer } from "./server";
import { serveServices, type StatsTable } from "./services";

export const results = resolve(__dirname, "../test-results");

export interface PagesSession {
  readonly server: PageServer;
  readonly browser: Browser;
}

/** Starts the server and the browser before the file's tests and stops them after. */
export function pagesSession(stats: () => StatsTable = () => ({})): PagesSession {
  let server: PageServer | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    server = await startServer(resolve(__dirname, "../dist-e2e"));
    browser = await launchBrowser();
    await keepToOrigin(browser.context, server.origin);
    await serveServices(browser.context, stats);
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  const started = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`the ${what} has not started`);
    return value;
  };
  return {
    get server() {
      return started(server, "page server");
    },
    get browser() {
      return started(browser, "browser");
    },
  };
}
