// The page's receivers of host events by name: the table behind host.ts's `listen`, shared with
// the test fake so that both keep and drop receivers alike.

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
