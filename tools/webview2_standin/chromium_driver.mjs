// The test side of the Chromium stand-in WebView2 runtime (chromium.cpp): a headless Debian
// chromium driven through Playwright, one page per controller of the program.
//
//   node chromium_driver.mjs
//
// It listens on a loopback port for the stand-in's DLL and prints {"port": N} as its first line.
// The DLL's lines (one JSON object each) are the program's calls; the driver answers with the
// page's events. On stdin the test sends its own requests, one JSON line each, and gets one line
// back on stdout with the same "id":
//   {"id", "op": "views"}                      the views: title, address, size, visibility and
//                                              the policy their document came with
//   {"id", "op": "text", "title"}              the page's text as it renders (innerText)
//   {"id", "op": "screenshot", "title", "path"} a PNG of the page, once it is at rest
//   {"id", "op": "foreign", "title", "origin", "command"}
//                                              the page is taken (past the program's guard) to a
//                                              document of another origin, which posts a command
//                                              on chrome.webview; the program's answer
//   {"id", "op": "not_modelled"}               the calls the DLL reported as not modelled
//
// A registered scheme cannot be loaded by Chromium itself: its origin S://host stands as
// https://S.host in the pages (a secure origin, as the scheme is registered), and the driver
// translates every address at the boundary, so that the program only ever sees S://host. The
// program's scripts name the origin, so they are translated too.
import { writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import net from "node:net";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "..", "..", "pages", "package.json"));
const { chromium } = require("playwright-core");

// chrome.webview in every document: postMessage to the host, "message" events from it.
const WEBVIEW_SCRIPT = `(() => {
  if (window.chrome && window.chrome.webview) return;
  class WebView extends EventTarget {
    postMessage(value) { window.__standinPost(JSON.stringify(value)); }
  }
  const view = new WebView();
  window.chrome = window.chrome || {};
  Object.defineProperty(window.chrome, "webview", { value: view });
  Object.defineProperty(window, "__standinDeliver", {
    value: (json) => view.dispatchEvent(new MessageEvent("message", { data: JSON.parse(json) })),
  });
})();`;

const browser = await chromium.launch({
  executablePath: process.env.BW_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--disable-gpu", "--no-sandbox", "--disable-dev-shm-usage"],
});
// The pages read the monitor's size from window.screen, as under the real runtime: the screen
// is the X session's (run-x.sh's size), not the 800 by 600 page.
const [screenWidth, screenHeight] = (process.env.BW_X_SIZE || "1920x1080").split("x").map(Number);
const context = await browser.newContext({
  viewport: { width: 800, height: 600 },
  screen: { width: screenWidth || 1920, height: screenHeight || 1080 },
});
await context.addInitScript(WEBVIEW_SCRIPT);
await context.addInitScript(
  ([width, height]) => {
    Object.defineProperty(window.screen, "width", { get: () => width });
    Object.defineProperty(window.screen, "height", { get: () => height });
  },
  [screenWidth || 1920, screenHeight || 1080],
);

let schemes = [];
const toPage = (uri) => {
  for (const s of schemes) {
    if (uri.startsWith(`${s}://`)) return `https://${s}.${uri.slice(s.length + 3)}`;
  }
  return uri;
};
const fromPage = (url) => {
  for (const s of schemes) {
    if (url.startsWith(`https://${s}.`)) return `${s}://${url.slice(s.length + 9)}`;
  }
  return url;
};
const translateScript = (script) =>
  schemes.reduce((text, s) => text.split(`${s}://`).join(`https://${s}.`), script);

const views = new Map(); // view id -> { page, title, visible, queue }
const waiting = new Map(); // call id -> resolve, for answers of the program
const notModelled = [];
let lastCall = 0;
let dll = null;

function toDll(line) {
  if (dll) dll.write(JSON.stringify(line) + "\n");
}

// Asks the program (through the DLL) and waits for its answer.
function ask(line) {
  const call = ++lastCall;
  return new Promise((resolve) => {
    waiting.set(call, resolve);
    toDll({ ...line, call });
  });
}

async function makeView(id, title) {
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  const view = { page, session, title, visible: true, width: 800, height: 600 };
  views.set(id, view);
  await page.exposeBinding("__standinPost", (source, json) => {
    // Only the page's own document talks to the host, as in the runtime.
    if (source.frame !== page.mainFrame()) return;
    toDll({ event: "message", view: id, source: fromPage(source.frame.url()), json });
  });
  await page.route("**/*", async (route) => {
    const request = route.request();
    const uri = fromPage(request.url());
    if (request.isNavigationRequest()) {
      const frame = request.frame() !== page.mainFrame();
      const started = await ask({ event: "starting", view: id, uri, frame });
      if (started.cancel) return route.abort("aborted");
    }
    // Other origins (the simulated League's services) are fetched by the driver: they answer on
    // loopback, which Chromium keeps a page of a public origin from reaching itself.
    if (uri === request.url()) {
      try {
        return await route.fulfill({ response: await route.fetch() });
      } catch {
        return route.abort("failed").catch(() => {});
      }
    }
    const answer = await ask({ event: "request", view: id, uri, method: request.method() });
    if (!answer.status) return route.abort("failed");
    if (request.isNavigationRequest() && request.frame() === page.mainFrame()) {
      view.policy = answer.headers?.["Content-Security-Policy"] ?? null;
    }
    return route.fulfill({
      status: answer.status,
      headers: answer.headers || {},
      body: Buffer.from(answer.body || "", "base64"),
    });
  });
  page.on("popup", (popup) => {
    toDll({ event: "new_window", view: id, uri: fromPage(popup.url()) });
    popup.close().catch(() => {});
  });
  page.on("crash", () => toDll({ event: "crashed", view: id }));
  page.on("pageerror", (error) => process.stderr.write(`[${title}] ${error}\n`));
  page.on("requestfailed", (r) =>
    process.stderr.write(`[${title}] ${r.url()}: ${r.failure()?.errorText}\n`),
  );
  page.on("response", (r) => {
    if (r.status() >= 400) process.stderr.write(`[${title}] ${r.status()} ${fromPage(r.url())}\n`);
  });
  page.on("console", (m) => {
    if (m.type() === "error") process.stderr.write(`[${title}] console: ${m.text()}\n`);
  });
}

async function navigate(id, uri) {
  const view = views.get(id);
  let ok = false;
  try {
    const response = await view.page.goto(toPage(uri), { waitUntil: "load" });
    ok = !!response && response.ok();
  } catch {
    ok = false;
  }
  toDll({ event: "completed", view: id, uri: fromPage(view.page.url()), ok });
}

// Runs a script in the page as the runtime does: in the page's world, past its policy.
async function evaluate(view, expression) {
  try {
    const { result, exceptionDetails } = await view.session.send("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) return { ok: false, json: "null" };
    return { ok: true, json: JSON.stringify(result.value ?? null) };
  } catch {
    return { ok: false, json: "null" };
  }
}

// The DLL's calls, each view's in order.
async function fromDll(line) {
  if (line.op === "environment") {
    schemes = (line.schemes || []).map((s) => s.name);
    return;
  }
  if (line.op === "started" || line.op === "response") {
    const resolve = waiting.get(line.call);
    waiting.delete(line.call);
    if (resolve) resolve(line);
    return;
  }
  if (line.op === "not_modelled") {
    notModelled.push(line.name);
    return;
  }
  if (line.op === "view") return makeView(line.view, line.title);
  const view = views.get(line.view);
  if (!view) return;
  const { page } = view;
  switch (line.op) {
    case "script":
      return page.addInitScript(translateScript(line.script));
    case "navigate":
      // Not awaited: the page's requests come back through the program meanwhile.
      navigate(line.view, line.uri);
      return;
    case "reload":
      navigate(line.view, fromPage(page.url()));
      return;
    case "execute":
      evaluate(view, line.script).then((done) =>
        toDll({ event: "executed", call: line.call, ...done }),
      );
      return;
    case "post":
      evaluate(view, `window.__standinDeliver(${JSON.stringify(line.json)})`);
      return;
    case "bounds":
      view.width = Math.max(1, line.width);
      view.height = Math.max(1, line.height);
      return page.setViewportSize({ width: view.width, height: view.height });
    case "background": {
      // The colour behind the page's own (transparent where the program asks for it).
      const [r, g, b, a] = line.colour;
      view.transparent = a === 0;
      // Through the view's own session, which keeps the override while it lasts.
      return view.session.send("Emulation.setDefaultBackgroundColorOverride", {
        color: { r, g, b, a: a / 255 },
      });
    }
    case "visible":
      view.visible = line.visible;
      return;
    case "close":
      views.delete(line.view);
      return page.close();
    default:
      return;
  }
}

let chain = Promise.resolve();
const server = net.createServer((socket) => {
  dll = socket;
  socket.setNoDelay(true);
  readline.createInterface({ input: socket }).on("line", (text) => {
    const line = JSON.parse(text);
    // Answers go straight through; calls keep their order.
    if (line.op === "started" || line.op === "response") return fromDll(line);
    chain = chain.then(() => fromDll(line)).catch((e) => process.stderr.write(`${e}\n`));
  });
  socket.on("close", () => {
    dll = null;
    for (const resolve of waiting.values()) resolve({});
    waiting.clear();
  });
});
server.listen(0, "127.0.0.1", () => {
  process.stdout.write(JSON.stringify({ port: server.address().port }) + "\n");
});

function byTitle(title) {
  for (const view of views.values()) if (view.title === title) return view;
  throw new Error(`no view of the window ${title}`);
}

async function foreign(request) {
  const view = byTitle(request.title);
  const url = `${request.origin}/standin-foreign.html`;
  const body = `<!doctype html><title>foreign</title><script>
    window.answers = [];
    chrome.webview.addEventListener("message", (e) => window.answers.push(e.data));
    chrome.webview.postMessage({ id: 1, command: ${JSON.stringify(request.command)}, body: "{}" });
    </script>`;
  // Past the program's navigation guard, as a page that escaped it would be.
  await view.page.unroute("**/*").catch(() => {});
  await view.page.route(url, (route) =>
    route.fulfill({ status: 200, contentType: "text/html", body }),
  );
  await view.page.goto(url);
  await view.page.waitForFunction(() => window.answers.length > 0, null, { timeout: 15000 });
  return { source: view.page.url(), answers: await view.page.evaluate(() => window.answers) };
}

// A screenshot once the page has come to rest (two in a row alike: no fade or slide under way),
// or the last one after ten tries.
async function settledShot(view, file) {
  const options = { omitBackground: !!view.transparent, animations: "allow" };
  let before = await view.page.screenshot(options);
  for (let i = 0; i < 10; i++) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    const now = await view.page.screenshot(options);
    if (now.equals(before)) break;
    before = now;
  }
  await writeFile(file, before);
  return file;
}

async function control(request) {
  switch (request.op) {
    case "views":
      return [...views.values()].map((v) => ({
        title: v.title,
        url: fromPage(v.page.url()),
        width: v.width,
        height: v.height,
        visible: v.visible,
        policy: v.policy,
      }));
    case "text":
      return byTitle(request.title).page.evaluate(() => document.body?.innerText ?? "");
    case "screenshot":
      return settledShot(byTitle(request.title), request.path);
    case "foreign":
      return foreign(request);
    case "not_modelled":
      return notModelled;
    default:
      throw new Error(`no such request: ${request.op}`);
  }
}

readline.createInterface({ input: process.stdin }).on("line", async (text) => {
  const request = JSON.parse(text);
  let reply;
  try {
    reply = { id: request.id, ok: true, value: await control(request) };
  } catch (error) {
    reply = { id: request.id, ok: false, error: String(error) };
  }
  process.stdout.write(JSON.stringify(reply) + "\n");
});
process.stdin.on("end", async () => {
  await browser.close().catch(() => {});
  process.exit(0);
});
