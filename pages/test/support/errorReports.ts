// The error reports that the pages send to the statistics service, read by the tests of the
// error boundaries.
import { afterEach, beforeEach, vi } from "vitest";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";

/**
 * Stubs `fetch` for each test of the calling file and silences Preact's log of what a boundary
 * caught (the tests read the report instead); gives the reports sent so far, in order.
 */
export function stubErrorReports(): () => Record<string, string>[] {
  let fetchMock: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    fetchMock = vi.fn(() => Promise.resolve(new Response("")));
    vi.stubGlobal("fetch", fetchMock);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  return () =>
    fetchMock.mock.calls
      .filter(([url]) => String(url) === `${statsBaseUrl()}/api/errors`)
      .map(
        ([, init]) => JSON.parse((init as RequestInit).body as string) as Record<string, string>,
      );
}
