import { resolve } from "node:path";
import { defineConfig } from "vitest/config";

const pages = ["index", "overlay", "lanes", "minimap", "hud", "scout"];

export default defineConfig({
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  base: "/",
  build: {
    outDir: "dist",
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
  },
});
