// Deployment settings, written by CMake from its cache variables (src/config/deployment.ts.in).
// Each build folder has its own, which its pages are built with;
// pages/src/shared/host/deployment.ts is the default build's, for the pages' own tests and tools.
// Do not edit.
export const appIdentifier = "app.thornmere.brindleway";
export const cdnOrigin = "https://ddragon.leagueoflegends.com";
export const assetMirrorOrigin = "https://raw.communitydragon.org";
export const statsOrigin = "https://brindleway.thornmere.app";
export const appVersion = "1.6.0";
export type Platform = "windows" | "linux";
/** The desktop this build is for. */
export const platform: Platform = "linux";
