// Reads the description of the League client's requests and replies (tools/fake_league/
// client_types.json, whose `about` gives its type language) and checks values against it.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

export type TypeText = string | TypeText[] | { [field: string]: TypeText };

export interface Endpoint {
  method: string;
  path: string;
  query?: string[];
  request?: TypeText;
  reply?: TypeText;
  absent?: boolean;
}

export interface Description {
  types: Record<string, TypeText>;
  endpoints: Endpoint[];
}

export const description = JSON.parse(
  readFileSync(resolve(__dirname, "../../../tools/fake_league/client_types.json"), "utf8"),
) as Description;

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

const pathPattern = (template: string) =>
  new RegExp(
    `^${template
      .split(/\{[^}]+\}/)
      .map(escape)
      .join("[^/]+")}$`,
  );

/** The endpoint a request goes to, literal paths before templates; undefined when undescribed. */
export function endpointFor(method: string, rawPath: string): Endpoint | undefined {
  const path = rawPath.split("?")[0];
  return description.endpoints
    .filter((e) => e.method === method && pathPattern(e.path).test(path))
    .sort((a, b) => Number(a.path.includes("{")) - Number(b.path.includes("{")))[0];
}

const primitives: Record<string, (value: unknown) => boolean> = {
  string: (v) => typeof v === "string",
  integer: (v) => typeof v === "number" && Number.isSafeInteger(v),
  number: (v) => typeof v === "number" && Number.isFinite(v),
  boolean: (v) => typeof v === "boolean",
  null: (v) => v === null,
  any: () => true,
};

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * What in `value` differs from `kind`, as texts; empty when it fits. `strict` (request bodies)
 * refuses fields the description lacks; replies may hold more.
 */
export function problems(
  kind: TypeText,
  value: unknown,
  strict: boolean,
  where = "body",
): string[] {
  if (Array.isArray(kind)) {
    if (!Array.isArray(value)) return [`${where}: expected a list`];
    return value.flatMap((item, i) => problems(kind[0], item, strict, `${where}[${i}]`));
  }
  if (typeof kind === "object") {
    if (!isRecord(value)) return [`${where}: expected a record`];
    const fields = new Map(
      Object.entries(kind).map(([name, sub]) => [name.replace(/\?$/, ""), { sub, name }]),
    );
    const found: string[] = [];
    for (const [name, { sub, name: declared }] of fields) {
      if (name in value) found.push(...problems(sub, value[name], strict, `${where}.${name}`));
      else if (!declared.endsWith("?")) found.push(`${where}.${name}: missing`);
    }
    if (strict) {
      for (const name of Object.keys(value)) {
        if (!fields.has(name)) found.push(`${where}.${name}: not a field of the client's`);
      }
    }
    return found;
  }
  const alternatives = kind.split("|");
  if (alternatives.length > 1) {
    const fits = alternatives.some((k) => problems(k, value, strict, where).length === 0);
    return fits ? [] : [`${where}: fits none of ${kind}`];
  }
  if (kind in primitives) {
    return primitives[kind](value)
      ? []
      : [`${where}: expected ${kind}, got ${JSON.stringify(value)}`];
  }
  if (kind in description.types) return problems(description.types[kind], value, strict, where);
  return [`${where}: unknown type ${kind}`];
}
