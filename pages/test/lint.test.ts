// @vitest-environment node
// The lint's import rules over planted sources: the rooms of shared/ import only the rooms below
// them, shared/ imports no page folder, and the host's door opens only to the command table,
// however an import spells its path.

import { readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const root = resolve(__dirname, "..");
const shared = join(root, "src/shared");
const { sharedRooms } = (await import(pathToFileURL(join(root, "eslint.config.js")).href)) as {
  sharedRooms: readonly string[];
};

// The circle check walks the whole import graph for each source and has a test of its own.
const eslint = new ESLint({ cwd: root, overrideConfig: { rules: { "import-x/no-cycle": "off" } } });

/** The messages of the given rule for one planted source at `file` (relative to pages/). */
async function findings(file: string, code: string, rule: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: join(root, file) });
  return result.messages.filter((m) => m.ruleId === rule).map((m) => m.message);
}

const folders = (dir: string) =>
  readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);

/** A module of the room, to import. */
function moduleOf(room: string): string {
  const file = readdirSync(join(shared, room)).find((name) => /\.tsx?$/.test(name));
  if (!file) throw new Error(`shared/${room}/ holds no module`);
  return file.replace(/\.tsx?$/, "");
}

describe("the rooms of shared/", () => {
  it("are every folder of shared/", () => {
    expect([...sharedRooms].sort()).toEqual(folders(shared).sort());
  });

  it("import only the rooms below them, saying what to do", async () => {
    const wrong: string[] = [];
    for (const [at, room] of sharedRooms.entries()) {
      for (const [other, target] of sharedRooms.entries()) {
        if (other === at) continue;
        const code = `import "../${target}/${moduleOf(target)}";\n`;
        const found = await findings(
          `src/shared/${room}/planted.ts`,
          code,
          "import-x/no-restricted-paths",
        );
        const refused = found.some((m) =>
          m.includes(`shared/${room}/ imports only the rooms below it`),
        );
        if (refused !== other > at || found.length !== (refused ? 1 : 0)) {
          wrong.push(`${room} -> ${target}: ${found.join(" | ") || "passed"}`);
        }
      }
    }
    expect(wrong).toEqual([]);
  });

  it("import no page folder", async () => {
    const pageFolders = folders(join(root, "src")).filter(
      (name) => name !== "shared" && name !== "styles",
    );
    expect(pageFolders.length).toBeGreaterThan(0);
    for (const page of pageFolders) {
      const file = readdirSync(join(root, "src", page)).find((name) => /\.tsx?$/.test(name));
      const found = await findings(
        "src/shared/basics/planted.ts",
        `import "../../${page}/${file?.replace(/\.tsx?$/, "")}";\n`,
        "import-x/no-restricted-paths",
      );
      expect(found, page).toEqual([expect.stringContaining("move what both use down a floor")]);
    }
  });
});

describe("the host's door", () => {
  // [the importing file, the import, whether the lint refuses it]
  const cases: [string, string, boolean][] = [
    ["src/main/planted.ts", `import { invoke } from "../shared/host/host";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host/host.js";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host/host.ts";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host/host.mjs";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host/index";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host/index.js";`, true],
    ["src/main/planted.ts", `import { invoke } from "../shared/host";`, true],
    ["src/main/planted.ts", `export { invoke } from "../shared/host/host.js";`, true],
    ["src/main/planted.ts", `import type { Unlisten } from "../shared/host/host";`, true],
    ["src/shared/host/planted.ts", `import { invoke } from "./host.js";`, true],
    ["src/shared/ui/planted.ts", `import { invoke } from "../host/host.tsx";`, true],
    ["src/main/planted.ts", `import { callApp } from "../shared/host/commands";`, false],
    ["src/main/planted.ts", `import { labelOfPath } from "../shared/host/hostPage.js";`, false],
    ["src/main/planted.ts", `import { reportError } from "../shared/host/appHost";`, false],
    ["src/shared/host/commands.ts", `import { invoke } from "./host";`, false],
  ];

  it.each(cases)("in %s: %s (refused: %s)", async (file, code, refused) => {
    const found = await findings(file, `${code}\n`, "no-restricted-imports");
    expect(found).toEqual(refused ? [expect.stringContaining("shared/host/commands.ts")] : []);
  });
});
