// The static-data CDN and the statistics service as the e2e pages see them: answered inside the
// browser from the test fixtures, so no request leaves the machine. Images are placeholders.

import type { BrowserContext, Route } from "playwright-core";
import { cdnOrigin, statsOrigin } from "../src/shared/host/deployment";
import staticJson from "../test/fixtures/static-data.json";

export interface ServiceAnswer {
  status?: number;
  body: unknown;
}

/** Statistics service answers by path with query string, e.g. "/api/champions/103". */
export type StatsTable = Record<string, ServiceAnswer>;

/** The scouting report of a mid laner the overlays' tests scout: twelve games, seven won. */
export const midScoutReport = {
  games: 12,
  wins: 7,
  position: "MIDDLE",
  avgCs10: 81.4,
  earlyDeathGames: 2,
  firstBloodGames: 6,
  startSide: { top: 0, bot: 0 },
  gankShare: { top: null, mid: null, bot: null },
  roamsPerGame: 1.25,
  roamTargets: { top: 0.3, mid: 0, bot: 0.6 },
};

const version = staticJson.version;

const cdnFiles: Record<string, unknown> = {
  "/api/versions.json": [version],
  [`/cdn/${version}/data/en_US/item.json`]: { data: staticJson.items },
  [`/cdn/${version}/data/en_US/champion.json`]: { data: staticJson.champions },
  [`/cdn/${version}/data/en_US/runesReforged.json`]: [],
  [`/cdn/${version}/data/en_US/summoner.json`]: { data: {} },
};

/** A square with the image's first letters, tinted by its name. */
function placeholderIcon(name: string): string {
  let hue = 0;
  for (const c of name) hue = (hue * 31 + c.charCodeAt(0)) % 360;
  const letters = name.slice(0, 2).replace(/[^A-Za-z0-9]/g, "");
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">` +
    `<rect width="64" height="64" fill="hsl(${hue} 45% 38%)"/>` +
    `<text x="32" y="41" font-family="sans-serif" font-size="24" font-weight="700" ` +
    `fill="#fff" text-anchor="middle">${letters}</text></svg>`
  );
}

/** A dark green square with a river from corner to corner and three lanes. */
const placeholderMap =
  `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">` +
  `<rect width="512" height="512" fill="#1f3a2a"/>` +
  `<path d="M0 512 L512 0" stroke="#2f5d78" stroke-width="36"/>` +
  `<path d="M40 472 L40 40 L472 40 M40 472 L472 472 L472 40 M40 472 L472 40" fill="none" ` +
  `stroke="#8a7a55" stroke-width="14"/></svg>`;

const json = (route: Route, status: number, body: unknown) =>
  route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) });

function answerCdn(route: Route, path: string) {
  if (path in cdnFiles) return json(route, 200, cdnFiles[path]);
  const image =
    /^\/cdn\/[^/]+\/img\/(?:item|champion|profileicon)\/([^/]+)\.png$/.exec(path) ??
    /^\/cdn\/img\/champion\/splash\/([^/]+)_0\.jpg$/.exec(path);
  if (/^\/cdn\/[^/]+\/img\/map\//.test(path)) {
    return route.fulfill({ status: 200, contentType: "image/svg+xml", body: placeholderMap });
  }
  if (image) {
    const body = placeholderIcon(decodeURIComponent(image[1]));
    return route.fulfill({ status: 200, contentType: "image/svg+xml", body });
  }
  return json(route, 404, null);
}

/**
 * Serves the CDN and the statistics service in the context; returns the statistics paths asked
 * for. A statistics path missing from the table answers an empty record (no build statistics).
 */
export async function serveServices(context: BrowserContext, stats: () => StatsTable) {
  const asked: string[] = [];
  await context.route(`${cdnOrigin}/**`, (route) => {
    const url = new URL(route.request().url());
    return answerCdn(route, url.pathname);
  });
  await context.route(`${statsOrigin}/**`, (route) => {
    const url = new URL(route.request().url());
    const path = url.pathname + url.search;
    asked.push(path);
    const answer = stats()[path];
    return json(route, answer?.status ?? 200, answer ? answer.body : {});
  });
  return asked;
}
