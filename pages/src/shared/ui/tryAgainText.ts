// The words of a try the player asked for: its state and the time it failed at.

export type ManualTry = { state: "trying" } | { state: "failed"; at: number };

/** The time of day as hours, minutes and seconds on the 24-hour clock: "20:14:05". */
export function clockTime(at: number): string {
  const time = new Date(at);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(time.getHours())}:${two(time.getMinutes())}:${two(time.getSeconds())}`;
}

/** " Tried again at 20:14:05." after a failed try the player asked for, else "". */
export function triedText(manual: ManualTry | null): string {
  return manual?.state === "failed" ? ` Tried again at ${clockTime(manual.at)}.` : "";
}
