// The readers of values from outside (replies, stored settings, thrown values), one rule each: a
// JSON object, text, a table's own entry, an id, a list and its records, and the texts of a thrown
// value.

/** Whether a value is a plain JSON object: not null, not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Whether a value from outside is text. */
export const isText = (value: unknown): value is string => typeof value === "string";

/** Whether a value from outside is text that is not empty. */
export const isSomeText = (value: unknown): value is string => isText(value) && value !== "";

/** A value from outside as text: text as it is; anything else reads "". */
export const textOf = (value: unknown): string => (isText(value) ? value : "");

/** A table's own entry for a key from outside (text or a number); never one of the object
 * prototype's names ("constructor", "__proto__"), undefined for a key the table lacks. */
export function ownEntry<V>(
  table: Readonly<Record<string | number, V>>,
  key: unknown,
): V | undefined {
  return (typeof key === "string" || typeof key === "number") && Object.hasOwn(table, key)
    ? table[key]
    : undefined;
}

/** Whether a value is an id as the League client and the statistics service give them: a whole
 * number above zero. */
export const isId = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value > 0;

/** An id, or 0 where the value holds none. */
export const idOrZero = (value: unknown): number => (isId(value) ? value : 0);

/** The entries of a list from outside, in its order, without the null and undefined ones (a
 * hole in a reply is no entry to read); anything that is no list reads as an empty list. The
 * result is a new list. Read from an unknown value with a type named, the entries are taken for
 * that type unchecked: the caller reads each one soundly. */
export function listOf<T>(value: readonly T[] | null | undefined): NonNullable<T>[];
export function listOf<T = unknown>(value: unknown): NonNullable<T>[];
export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value.filter((entry) => entry !== null && entry !== undefined) : [];
}

/** The records (JSON objects) of a list from outside, in its order; anything else in it, and
 * anything that is no list, holds none. */
export const recordsOf = <T extends object = Record<string, unknown>>(value: unknown): T[] =>
  listOf(value).filter(isRecord) as T[];

/** A thrown or rejected value as text, whole (an error reads "Error: …"); never throws itself,
 * not even for a value whose conversion to text throws. */
export function thrownText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** A failure as a line of text: an error's message, else the thrown value as text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? thrownText(failure.message) : thrownText(failure);
}
