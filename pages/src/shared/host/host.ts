// The pages' only door to the native host: a command call, the page's receiver of events and
// the label of the window the page runs in. Only shared/host/commands.ts uses it; tests replace this
// module with a fake of the same three exports.
//
// Commands go to the host through the direct channel that the host's web extension gives every
// page of the app (window.__bwChannel: one message each way), or, where there is none, are POSTed
// to the command channel, ipc://localhost/<command>; the arguments are a JSON body either way.
// The host answers 200 with the JSON result, or another status with the error text as a JSON
// string. Events arrive through window.__bwHost.dispatch(name, payload), which the host calls in
// every window.

import { addReceiver, labelOfPath, receiversOf, type Receiver } from "./hostPage";

export type Unlisten = () => void;

const CHANNEL = "ipc://localhost/";

/**
 * The host's direct channel: calls `done` once, with status 0 and the reason on a failure.
 * Identical shared reads that pages of one process have in flight share one call's answer.
 */
type DirectChannel = (
  command: string,
  body: string,
  done: (status: number, text: string) => void,
  shared?: boolean,
) => void;

/** How a command is called: `shared` for a read whose answer is the same whichever page asks. */
export interface CallOptions {
  shared?: boolean;
}

/** A command's answer: its status and text. */
interface Answer {
  ok: boolean;
  text: string;
}

function viaChannel(
  channel: DirectChannel,
  command: string,
  body: string,
  shared: boolean,
): Promise<Answer> {
  return new Promise((resolve, reject) => {
    channel(
      command,
      body,
      (status, text) => {
        if (status === 0) reject(`the host did not answer ${command}: ${text}`);
        else resolve({ ok: status >= 200 && status < 300, text: String(text) });
      },
      shared,
    );
  });
}

async function viaFetch(command: string, body: string): Promise<Answer> {
  let response: Response;
  try {
    response = await fetch(CHANNEL + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body,
    });
  } catch (e) {
    throw `the host did not answer ${command}: ${String(e)}`;
  }
  return { ok: response.ok, text: await response.text() };
}

/** An answer's value: its JSON, the text itself when it is not JSON, null when empty. */
function answerValue(text: string): unknown {
  if (text.trim() === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/**
 * The last good answer of each shared read, by command and arguments. A shared read answered
 * with the same text again gives the value already held, unparsed: the same value, which its
 * callers only read.
 */
const sharedAnswers = new Map<string, { text: string; value: unknown }>();

/** Calls a command of the host; rejects with the host's error text. */
export async function invoke<T>(
  command: string,
  args: Record<string, unknown> = {},
  options: CallOptions = {},
): Promise<T> {
  const body = JSON.stringify(args);
  const shared = options.shared === true;
  const channel = typeof window !== "undefined" ? window.__bwChannel : undefined;
  const { ok, text } =
    typeof channel === "function"
      ? await viaChannel(channel, command, body, shared)
      : await viaFetch(command, body);
  const key = `${command}\n${body}`;
  const held = shared && ok ? sharedAnswers.get(key) : undefined;
  if (held !== undefined && held.text === text) return held.value as T;
  const value = answerValue(text);
  if (!ok) throw typeof value === "string" ? value : JSON.stringify(value);
  if (shared) sharedAnswers.set(key, { text, value });
  return value as T;
}

declare global {
  interface Window {
    __bwHost?: { dispatch(name: string, payload: unknown): void };
    __bwChannel?: DirectChannel;
  }
}

if (typeof window !== "undefined") {
  window.__bwHost = {
    dispatch(name, payload) {
      for (const receive of receiversOf(name)) {
        try {
          receive(payload);
        } catch (e) {
          setTimeout(() => {
            throw e;
          });
        }
      }
    },
  };
}

/**
 * Hands every event of this name that reaches the page to `receive`, until the returned
 * function is called. Subscribing the window with the host is the caller's part.
 */
export function listen(event: string, receive: Receiver): Unlisten {
  return addReceiver(event, receive);
}

/** The label of the window this page runs in, from the page's own address. */
export function currentLabel(): string {
  return labelOfPath(location.pathname);
}
