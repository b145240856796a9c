// The page's own side of the bridge, shared by host.ts and its test fake so that both behave
// alike: the receivers of host events by name, and the window label of a page's address.

export type Receiver = (payload: unknown) => void;

const receivers = new Map<string, Set<Receiver>>();

/** Adds a receiver of the event; the returned function removes exactly that one. */
export function addReceiver(event: string, receive: Receiver): () => void {
  let set = receivers.get(event);
  if (!set) receivers.set(event, (set = new Set()));
  set.add(receive);
  return () => {
    set.delete(receive);
    if (set.size === 0 && receivers.get(event) === set) receivers.delete(event);
  };
}

/** The event's receivers now, as a list that later changes leave alone. */
export function receiversOf(event: string): Receiver[] {
  return [...(receivers.get(event) ?? [])];
}

/** Forgets every receiver (the test fake's reset). */
export function clearReceivers(): void {
  receivers.clear();
}

const pageLabels: Readonly<Record<string, string>> = {
  "": "main",
  index: "main",
  overlay: "overlay",
  lanes: "lanes",
  minimap: "minimap",
  hud: "hud",
  scout: "scout",
};

/** The window label of a page's path: "/lanes.html" gives "lanes"; anything unknown is main. */
export function labelOfPath(pathname: string): string {
  const file = (pathname.split("/").pop() ?? "").replace(/\.html$/, "");
  return Object.hasOwn(pageLabels, file) ? pageLabels[file] : "main";
}
