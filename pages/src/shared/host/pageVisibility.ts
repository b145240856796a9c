// Whether the page's window is on screen. The web view reports a hidden or minimized window's
// page as "hidden" (the Page Visibility API), so a page can leave work that only feeds what it
// shows until the window is shown again.

import { useEffect, useState } from "preact/hooks";

/** Whether the document is shown now; a page without a document counts as shown. */
export function pageShown(): boolean {
  return typeof document === "undefined" || document.visibilityState !== "hidden";
}

/** Whether the page is shown, following each change of the document's visibility. */
export function usePageShown(): boolean {
  const [shown, setShown] = useState(pageShown);
  useEffect(() => {
    const follow = () => setShown(pageShown());
    document.addEventListener("visibilitychange", follow);
    follow(); // a change between the first render and the subscription
    return () => document.removeEventListener("visibilitychange", follow);
  }, []);
  return shown;
}
