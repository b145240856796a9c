// A test page: reports the host's events and runs the test's instructions, all through the real
// bridge. The test answers on the statistics host (127.0.0.1:8787), which the page policy admits.
import { currentLabel, invoke, listen } from "../../../pages/src/shared/host/host";

const CONTROL = "http://127.0.0.1:8787/probe/";
const EVENTS = ["heartbeat", "purchase", "overlay-shown"];

interface Instruction {
  id: number;
  cmd: string;
  args?: Record<string, unknown>;
}

const label = currentLabel();
// Set by the instruction "probe:quiet": events are no longer reported (benchmarks of an idle
// program must not count the probe's own traffic).
let quiet = false;

async function report(value: Record<string, unknown>): Promise<void> {
  // text/plain keeps the request simple: no preflight.
  await fetch(CONTROL + "report", {
    method: "POST",
    headers: { "Content-Type": "text/plain" },
    body: JSON.stringify({ label, ...value }),
  });
}

async function next(): Promise<Instruction | null> {
  const response = await fetch(CONTROL + "next?label=" + encodeURIComponent(label));
  return response.status === 200 ? ((await response.json()) as Instruction) : null;
}

// Two frames: the change goes into the first, and the second starts once that one was drawn.
// A hidden window draws no frames: there the change is in place at once.
function painted(): Promise<void> {
  if (document.hidden) return Promise.resolve();
  return new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
  });
}

function box(args: Record<string, unknown>): HTMLElement {
  const found = document.getElementById(String(args.id));
  if (!found) throw new Error(`no element ${String(args.id)}`);
  return found;
}

// The page's own instructions, for the paint tests: elements added, removed and animated by id,
// each answered once the page has drawn the change. Styles go through the CSSOM, which the page
// policy allows.
async function runOnPage(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  switch (cmd) {
    case "probe:quiet":
      quiet = true;
      return null;
    case "probe:door":
      // Which door the page's commands take: the web extension's direct channel, or the fetch.
      return typeof window.__bwChannel === "function" ? "channel" : "fetch";
    case "probe:visibility":
      // What the page is told of its window: "hidden" while it is unmapped or minimised.
      return document.visibilityState;
    case "probe:clear":
      document.body.replaceChildren();
      break;
    case "probe:add": {
      const element = document.createElement("div");
      element.id = String(args.id);
      for (const [name, value] of Object.entries((args.style ?? {}) as Record<string, string>)) {
        element.style.setProperty(name, value);
      }
      document.body.append(element);
      break;
    }
    case "probe:remove":
      box(args).remove();
      break;
    case "probe:animate": {
      const keyframes = args.keyframes as Keyframe[];
      await box(args).animate(keyframes, args.options as KeyframeAnimationOptions).finished;
      break;
    }
    default:
      throw new Error(`unknown probe instruction ${cmd}`);
  }
  await painted();
  return null;
}

async function run(step: Instruction): Promise<void> {
  const args = step.args ?? {};
  try {
    const value = step.cmd.startsWith("probe:")
      ? await runOnPage(step.cmd, args)
      : await invoke(step.cmd, args);
    await report({ id: step.id, ok: true, value });
  } catch (error) {
    await report({ id: step.id, ok: false, error: String(error) });
  }
}

async function main(): Promise<void> {
  for (const name of EVENTS) {
    await listen(name, (payload) => {
      if (!quiet) void report({ event: name, payload, at: Date.now() });
    });
  }
  await report({ ready: true });
  for (;;) {
    try {
      const step = await next();
      // Each instruction runs on its own, so that callers can overlap.
      if (step) void run(step);
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

void main();
