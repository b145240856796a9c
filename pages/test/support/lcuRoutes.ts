// A stand-in for the host's lcu_request command: a table of "METHOD /path" routes and the list
// of requests the code under test sent, in order.

export interface SentRequest {
  method: string;
  path: string;
  body: unknown;
}

/** A route that rejects with the given error text, as the host does. */
export class Reject {
  constructor(readonly text: string) {}
}

export type RouteAnswer = unknown | Reject | ((body: unknown) => unknown);

export function lcuRoutes(routes: Record<string, RouteAnswer>) {
  const sent: SentRequest[] = [];
  async function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    if (command !== "lcu_request") throw `unexpected command ${command}`;
    const { method, path, body } = args as unknown as SentRequest;
    sent.push({ method, path, body });
    const key = `${method} ${path}`;
    if (!(key in routes)) throw `no route for ${key}`;
    const answer = routes[key];
    if (answer instanceof Reject) throw answer.text;
    const value = typeof answer === "function" ? await answer(body) : answer;
    return value === undefined ? null : structuredClone(value);
  }
  return {
    invoke,
    sent,
    /** The requests as "METHOD /path" lines. */
    lines: () => sent.map((r) => `${r.method} ${r.path}`),
  };
}
