// @vitest-environment node
// The pages' table of host commands against the native side: every name the pages call must be
// one that the program's dispatcher or the shell's own command table answers.

import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { appCommands, shellCommands } from "../../../src/shared/host/commands";

const nativeSources = resolve(__dirname, "../../../../src");

/** Every C++ source text under src/, in one string. */
function nativeText(): string {
  const texts: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.(cpp|h)$/.test(entry.name) && !entry.name.endsWith("_test.cpp")) {
        texts.push(readFileSync(path, "utf8"));
      }
    }
  };
  walk(nativeSources);
  return texts.join("\n");
}

describe("the host commands", () => {
  const native = nativeText();
  const shellNames = Object.values(shellCommands).flatMap((family) => Object.values(family));

  it.each(Object.values(appCommands))("%s is a command of the program's dispatcher", (name) => {
    expect(native).toContain(`"${name}"`);
  });

  // The shell's table names its commands without the "plugin:" prefix; a plug-in the program
  // installs (the updater, the restart) names itself and its commands apart.
  it.each(shellNames)("%s is a command of the shell", (name) => {
    expect(name.startsWith("plugin:")).toBe(true);
    const rest = name.slice("plugin:".length);
    const [plugin, command] = rest.split("|");
    const named =
      native.includes(`"${rest}"`) ||
      (native.includes(`{"${plugin}", {`) && native.includes(`{"${command}", `));
    expect(named, rest).toBe(true);
  });
});
