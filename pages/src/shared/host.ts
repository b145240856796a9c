// The pages' only door to the native host: a command call, the page's receiver of events and
// the label of the window the page runs in. Only shared/commands.ts uses it; tests replace this
// module with a fake of the same three exports.
//
// Commands are POSTed to the command channel, ipc://localhost/<command>, with the arguments as a
// JSON body. The host answers 200 with the JSON result, or another status with the error text as
// a JSON string. Events arrive through window.__bwHost.dispatch(name, payload), which the host
// calls in every window.

import { addReceiver, labelOfPath, receiversOf, type Receiver } from "./hostPage";

export type Unlisten = () => void;

const CHANNEL = "ipc://localhost/";

/** Calls a command of the host; rejects with the host's error text. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  let response: Response;
  try {
    response = await fetch(CHANNEL + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
  } catch (e) {
    throw `the host did not answer ${command}: ${String(e)}`;
  }
  const text = await response.text();
  let value: unknown = null;
  if (text.trim() !== "") {
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
  }
  if (!response.ok) throw typeof value === "string" ? value : JSON.stringify(value);
  return value as T;
}

declare global {
  interface Window {
    __bwHost?: { dispatch(name: string, payload: unknown): void };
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
