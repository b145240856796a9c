// ESLint for the pages: TypeScript's recommended rules, the rules of hooks (Preact's hooks from
// preact/hooks follow the same rules as React's, and the plugin knows hooks by their use* names),
// no import circles, the floors of the page folders and the rooms of shared/.
import js from "@eslint/js";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import tseslint from "typescript-eslint";

// The page folders stand on floors: shared/ at the bottom, advisor/ and profile/ above it, overlay/
// and main/ on top. A folder imports only from the floors below it, never from one beside it.
const folder = (name) => `./src/${name}`;
const floorZones = [
  { target: "shared", from: ["advisor", "profile", "overlay", "main"] },
  { target: "advisor", from: ["profile", "overlay", "main"] },
  { target: "profile", from: ["advisor", "overlay", "main"] },
  { target: "overlay", from: ["main"] },
  { target: "main", from: ["overlay"] },
].map(({ target, from }) => ({
  target: folder(target),
  from: from.map(folder),
  message: `${target}/ imports only from the folders below it; move what both use down a floor.`,
}));

// The rooms of shared/, from the bottom up: the readers of untrusted values; the stored settings;
// the host, its door and the page's start-up; the building blocks of the interface; the static
// data; the live game; the League client's operations; the statistics service and match history.
// A room imports only the rooms below it.
export const sharedRooms = [
  "basics",
  "settings",
  "host",
  "ui",
  "staticData",
  "game",
  "client",
  "stats",
];
const room = (name) => `./src/shared/${name}`;
const roomZones = sharedRooms.slice(0, -1).map((target, at) => {
  const below = sharedRooms.slice(0, at);
  return {
    target: room(target),
    from: sharedRooms.slice(at + 1).map(room),
    message:
      `shared/${target}/ imports only the rooms below it (${below.join(", ") || "none"}); ` +
      "move what both use down to the lower room.",
  };
});

export default defineConfig([
  globalIgnores(["dist/", "dist-e2e/", "test-results/", "node_modules/"]),
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      // Kept on everywhere: each exception names its reason in an eslint-disable comment.
      "react-hooks/exhaustive-deps": "error",
      // Type-only imports count: a circle of types still ties the modules into one.
      "import-x/no-cycle": ["error", { includeTypes: true }],
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    rules: {
      "import-x/no-restricted-paths": [
        "error",
        { basePath: import.meta.dirname, zones: [...floorZones, ...roomZones] },
      ],
    },
  },
  {
    // The host's door (shared/host/host.ts) is reached only through the command table and its
    // wrappers, however an import spells it: with or without an extension, or through an index.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/shared/host/commands.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              regex: "(^|/)host(/index)?(\\.[cm]?[jt]sx?)?$",
              message: "Call the host through shared/host/commands.ts.",
            },
          ],
        },
      ],
    },
  },
]);
