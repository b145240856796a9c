// The e2e tests: Debian's chromium over the pages built with `vite build --mode e2e`.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    // With BW_STYLE_DUMP set, the computed styles at each screenshot (see e2e/styleDump.ts).
    setupFiles: ["e2e/styleDump.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});
