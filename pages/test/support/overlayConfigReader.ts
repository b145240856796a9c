// The native reader of set_overlay_state's `config`, object form, as the page's pushes meet it:
// the value crosses the bridge as JSON, keys are read in ascending byte order, and a missing key
// is reported only after every present one was read. Gives the reader's reason, or null when the
// record is accepted.

const fields = [
  "inGame",
  "itemsMode",
  "lanes",
  "scout",
  "early",
  "lanesPreview",
  "minimap",
  "minimapLeft",
  "hud",
  "overlayPreview",
] as const;

const modes = ["tab", "always", "off"];

function kind(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "sequence";
  return typeof value === "object" ? "map" : typeof value;
}

function fieldProblem(name: string, value: unknown): string | null {
  if (name !== "itemsMode") {
    return typeof value === "boolean" ? null : `invalid type: ${kind(value)}, expected a boolean`;
  }
  if (typeof value === "string") {
    return modes.includes(value)
      ? null
      : `unknown variant \`${value}\`, expected one of \`tab\`, \`always\`, \`off\``;
  }
  return `invalid type: ${kind(value)}, expected string or map`;
}

export function overlayConfigProblem(config: unknown): string | null {
  const sent: unknown = JSON.parse(JSON.stringify(config) ?? "null");
  if (kind(sent) !== "map") return `invalid type: ${kind(sent)}, expected struct OverlayConfig`;
  const record = sent as Record<string, unknown>;
  const present = Object.keys(record)
    .filter((key) => (fields as readonly string[]).includes(key))
    .sort();
  for (const key of present) {
    const problem = fieldProblem(key, record[key]);
    if (problem) return problem;
  }
  const missing = fields.find((name) => !present.includes(name));
  return missing ? `missing field \`${missing}\`` : null;
}
