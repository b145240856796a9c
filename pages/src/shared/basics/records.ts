// The readers of values from outside (replies, stored settings): the one test for a JSON object,
// and the one for text.

/** Whether a value is a plain JSON object: not null, not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A value from outside as text: text as it is; anything else reads "", or `otherwise` when
 * given. */
export function textOf(value: unknown): string;
export function textOf<T>(value: unknown, otherwise: T): string | T;
export function textOf(value: unknown, otherwise: unknown = ""): unknown {
  return typeof value === "string" ? value : otherwise;
}
