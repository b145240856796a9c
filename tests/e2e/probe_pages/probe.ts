// A test page: reports the host's events and runs the test's instructions, all through the real
// bridge. The test answers on the statistics host (127.0.0.1:8787), which the page policy admits.
import { currentLabel, invoke, listen } from "../../../pages/src/shared/host";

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

async function run(step: Instruction): Promise<void> {
  if (step.cmd === "probe:quiet") {
    quiet = true;
    return report({ id: step.id, ok: true, value: null });
  }
  try {
    const value = await invoke(step.cmd, step.args ?? {});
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
