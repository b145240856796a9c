// Generated peer replies for property tests: the real shape of an answer with its fields
// dropped, retyped, nulled, huge or not finite, and its lists shortened or grown.
import fc from "fast-check";

/** The settings of every generated run: a fixed seed, so a failure names a case that comes back
 * (fast-check prints the seed and the path of a failing case), and a few hundred cases. */
export const generatedRuns = { seed: 40_2026, numRuns: 300 } as const;

/** What a field may be in place of its real value. */
export const oddValue: fc.Arbitrary<unknown> = fc.constantFrom<unknown>(
  null,
  undefined,
  "",
  "x",
  "12",
  true,
  false,
  {},
  [],
  [1, 2],
  { a: 1 },
  0,
  -1,
  0.5,
  1e308,
  -1e308,
  1e12,
  2 ** 53,
  Number.MAX_VALUE,
  Infinity,
  -Infinity,
  NaN,
);

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Replies built from `sample`: each part of it kept, changed within its type, or replaced by an
 * odd value; object fields may go missing, lists may be empty or hold up to six entries built
 * from any of the sample's entries. */
export function hostile(sample: unknown, depth = 0): fc.Arbitrary<unknown> {
  let same: fc.Arbitrary<unknown>;
  if (Array.isArray(sample)) {
    const entries = sample.map((entry) => hostile(entry, depth + 1));
    same =
      entries.length === 0
        ? fc.array(oddValue, { maxLength: 3 })
        : fc.array(fc.oneof(...entries), { maxLength: 6 });
  } else if (isPlainObject(sample)) {
    const fields = Object.fromEntries(
      Object.entries(sample).map(([key, value]) => [key, hostile(value, depth + 1)]),
    );
    // Most fields stay; any may be left out.
    same = fc
      .record(fields, { requiredKeys: [] })
      .chain((partial) => fc.boolean().map((keepAll) => (keepAll ? { ...partial } : partial)));
  } else if (typeof sample === "number") {
    same = fc.oneof(
      { weight: 3, arbitrary: fc.constant(sample) },
      { weight: 1, arbitrary: fc.double() },
      { weight: 1, arbitrary: fc.integer() },
    );
  } else if (typeof sample === "string") {
    // A text a peer sends is shown as it is: one that reads like garbage by itself ("0e0") would
    // fail the property without a fault.
    const text = fc.string({ maxLength: 8 }).filter((t) => !garbageOnScreen.test(t));
    same = fc.oneof({ weight: 3, arbitrary: fc.constant(sample) }, text);
  } else {
    same = fc.constant(sample);
  }
  // Deeper parts are odd less often, so whole records still come through.
  return fc.oneof({ weight: 4 + depth, arbitrary: same }, { weight: 1, arbitrary: oddValue });
}

/** Live snapshots built from `sample`: the whole of it generated, or only its players with the
 * rest kept, so that most cases still hold the player's own identity and reach what is drawn for
 * it. */
export function hostileSnapshot(sample: { allPlayers: unknown[] }): fc.Arbitrary<unknown> {
  return fc.oneof(
    hostile(sample),
    hostile(sample.allPlayers).map((allPlayers) => ({ ...sample, allPlayers })),
  );
}

/** What must never reach the screen: words of a broken figure or record, and raw numbers in
 * exponent form. */
export const garbageOnScreen = /NaN|undefined|Infinity|\[object Object\]|\de[+-]?\d/;

/** The first garbage word in a page's markup (text and attributes), or null. */
export function garbageIn(html: string): string | null {
  return garbageOnScreen.exec(html)?.[0] ?? null;
}
