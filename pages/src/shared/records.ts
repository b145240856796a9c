// The one test for a JSON object among values from outside (replies, stored settings).

/** Whether a value is a plain JSON object: not null, not a list. */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
