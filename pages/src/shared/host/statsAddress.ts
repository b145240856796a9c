// Where the statistics service is: the built-in address, or the `statsUrl` override. Its requests
// (stats/statsRequest.ts) and the error reports (appHost.ts) both go there.
import { statsOrigin } from "./deployment";

export const defaultStatsUrl = statsOrigin;

/** Web-storage key that overrides the base address when it holds a non-empty text. */
export const statsUrl = "statsUrl";

/** The base address: the `statsUrl` override when set, else the built-in one. */
export function statsBaseUrl(): string {
  try {
    const override = localStorage.getItem(statsUrl);
    if (override) return override;
  } catch {
    // Storage that cannot be read leaves the built-in address.
  }
  return defaultStatsUrl;
}
