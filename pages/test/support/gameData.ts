// The real game data of one game version, wherever scripts/game-data.sh finds it: $BW_DDRAGON,
// else shared/fixtures/ddragon above the repository, else the user's cache. Without it a test that
// reads it fails, saying what is missing.
import { execFileSync } from "node:child_process";
import { resolve } from "node:path";

const script = resolve(__dirname, "../../../scripts/game-data.sh");
let folder: string | undefined;

/** The folder of the game version 15.22.1's files (item.json, champion.json, ...). */
export function gameDataDir(): string {
  if (folder === undefined) {
    try {
      folder = execFileSync("bash", [script], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "pipe"],
      }).trim();
    } catch (error) {
      const said = String((error as { stderr?: unknown }).stderr ?? error).trim();
      throw new Error(`no game data for the tests: ${said}`, { cause: error });
    }
  }
  return resolve(folder, "15.22.1");
}
