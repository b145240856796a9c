// A stand-in for fetch: answers from a table of addresses and records every address asked for.

export type FetchAnswer =
  | { status: number; body?: unknown; text?: string }
  | ((url: string, init?: RequestInit) => Promise<Response>);

export function fetchRoutes(routes: Record<string, FetchAnswer>) {
  const urls: string[] = [];
  async function fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const url = String(input);
    urls.push(url);
    const answer = routes[url];
    if (!answer) return new Response("not found", { status: 404 });
    if (typeof answer === "function") return answer(url, init);
    const text = answer.text ?? JSON.stringify(answer.body ?? null);
    return new Response(text, { status: answer.status });
  }
  return { fetch, urls };
}

/** A fetch that answers only when its signal aborts, rejecting as fetch does. */
export function hangingFetch(_url: string, init?: RequestInit): Promise<Response> {
  return new Promise((_resolve, reject) => {
    const abort = () => reject(new DOMException("aborted", "AbortError"));
    init?.signal?.addEventListener("abort", abort);
  });
}
