// The one line a part that failed to draw shows in its place.

/** The text a part shows in its place after a throw. */
export const boundaryText = (what: string): string => `Couldn't show ${what}.`;
