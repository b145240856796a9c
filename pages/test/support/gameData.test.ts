// The pages' tests find the game data through scripts/game-data.sh, and fail saying what is
// missing without it.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

type GameDataModule = typeof import("./gameData");

async function fresh(): Promise<GameDataModule> {
  vi.resetModules();
  return import("./gameData");
}

afterEach(() => vi.unstubAllEnvs());

describe("gameDataDir", () => {
  it("is the version's folder of what the script found", async () => {
    const dir = (await fresh()).gameDataDir();
    expect(dir).toMatch(/[/\\]15\.22\.1$/);
    expect(existsSync(resolve(dir, "item.json"))).toBe(true);
  });

  it("fails with the script's word when no game data is found", async () => {
    const empty = mkdtempSync(join(tmpdir(), "bw-no-game-data-"));
    try {
      vi.stubEnv("BW_DDRAGON", empty);
      const { gameDataDir } = await fresh();
      expect(() => gameDataDir()).toThrow(
        `no game data for the tests: game-data: BW_DDRAGON is ${empty}`,
      );
    } finally {
      rmSync(empty, { recursive: true, force: true });
    }
  });
});
