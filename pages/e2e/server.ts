// A small static server for the e2e build of the pages, on 127.0.0.1. Every HTML answer carries
// a strict content security policy (no inline scripts or styles), and the error reports that
// the pages post to /api/errors are kept for the tests to read.

import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { readFile } from "node:fs/promises";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, sep } from "node:path";
import { cdnOrigin, statsOrigin } from "../src/shared/host/deployment";

// As in the program, the pages may also reach the static-data CDN and the statistics service
// (answered by the browser context's routes, see services.ts).
export const policy =
  `default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: ${cdnOrigin}; ` +
  `connect-src 'self' ${cdnOrigin} ${statsOrigin}; object-src 'none'; base-uri 'none'`;

const types: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".woff2": "font/woff2",
};

export interface PageServer {
  origin: string;
  /** Bodies of the POSTs to /api/errors, parsed, in order of arrival. */
  reports: Record<string, unknown>[];
  close(): Promise<void>;
}

async function readBody(request: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString("utf8");
}

async function serveFile(root: string, pathname: string, response: ServerResponse) {
  try {
    const relative = normalize(decodeURIComponent(pathname === "/" ? "/index.html" : pathname));
    const file = join(root, relative);
    if (!file.startsWith(root + sep)) return void response.writeHead(403).end();
    const body = await readFile(file);
    const type = types[extname(file)] ?? "application/octet-stream";
    const headers: Record<string, string> = { "Content-Type": type };
    if (type.startsWith("text/html")) headers["Content-Security-Policy"] = policy;
    response.writeHead(200, headers).end(body);
  } catch {
    response.writeHead(404).end();
  }
}

export async function startServer(root: string): Promise<PageServer> {
  const reports: Record<string, unknown>[] = [];
  const server = createServer((request, response) => {
    const { pathname } = new URL(request.url ?? "/", "http://127.0.0.1");
    if (request.method === "POST" && pathname === "/api/errors") {
      void readBody(request).then((body) => {
        reports.push(JSON.parse(body) as Record<string, unknown>);
        response.writeHead(204).end();
      });
      return;
    }
    if (pathname === "/favicon.ico") return void response.writeHead(204).end();
    void serveFile(root, pathname, response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    reports,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
