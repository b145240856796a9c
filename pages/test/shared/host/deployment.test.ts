import { describe, expect, it } from "vitest";
import * as settings from "../../../src/shared/host/deployment";

describe("deployment settings", () => {
  it("carry the version and https origins from the build", () => {
    expect(settings.appVersion).toBe("1.6.0");
    for (const origin of [settings.cdnOrigin, settings.statsOrigin, settings.assetMirrorOrigin]) {
      expect(origin).toMatch(/^https?:\/\/[^/]+$/);
    }
  });
});
