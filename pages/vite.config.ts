import { resolve } from "node:path";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const pages = ["index", "overlay", "lanes", "minimap", "hud", "scout"];
const realHost = resolve(__dirname, "src/shared/host/host.ts");
const fakeHost = resolve(__dirname, "test/fakeHost.ts");
const settingsModule = resolve(__dirname, "src/shared/host/deployment.ts");

/** The "e2e" mode builds the pages against the fake host, into dist-e2e/. */
function fakeHostPlugin(): Plugin {
  return {
    name: "brindleway-fake-host",
    enforce: "pre",
    async resolveId(source, importer, options) {
      if (!importer || importer === fakeHost) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      return resolved?.id === realHost ? fakeHost : null;
    },
  };
}

/**
 * The "deployment" mode builds the real pages with the deployment settings module that
 * BW_PAGES_SETTINGS names in place of the committed defaults of src/shared/host/deployment.ts: a CMake
 * build's own, written into its build folder from its cache variables (for example the simulated
 * League's addresses). The build names its own output folder.
 */
function deploymentSettingsPlugin(file: string): Plugin {
  return {
    name: "brindleway-deployment-settings",
    enforce: "pre",
    async resolveId(source, importer, options) {
      if (!importer) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      return resolved?.id === settingsModule ? resolve(file) : null;
    },
  };
}

export default defineConfig(({ mode }) => {
  const e2e = mode === "e2e";
  const deployment = mode === "deployment" ? process.env.BW_PAGES_SETTINGS : undefined;
  if (mode === "deployment" && !deployment) throw new Error("BW_PAGES_SETTINGS is not set");
  return {
    esbuild: { jsx: "automatic", jsxImportSource: "preact" },
    base: "/",
    plugins: e2e ? [fakeHostPlugin()] : deployment ? [deploymentSettingsPlugin(deployment)] : [],
    build: {
      outDir: e2e ? "dist-e2e" : "dist",
      emptyOutDir: true,
      // Every script and style is a file of its own: the security policy admits no inline code.
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      cssCodeSplit: true,
      rollupOptions: {
        input: Object.fromEntries(pages.map((p) => [p, resolve(__dirname, `${p}.html`)])),
      },
    },
    server: { port: 1420, strictPort: true },
    test: {
      environment: "happy-dom",
      include: ["test/**/*.test.ts", "test/**/*.test.tsx"],
      // Page tests render whole tabs; on a loaded two-core machine the default 5 s is too tight.
      testTimeout: 20_000,
    },
  };
});
