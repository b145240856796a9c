// The screen's height in CSS pixels, which the overlay layout settings are percentages of.
import { useEffect, useState } from "preact/hooks";

export function screenHeight(): number {
  return window.screen.height;
}

/** The screen's height, read again whenever the window is resized (moved to another screen). */
export function useScreenHeight(): number {
  const [height, setHeight] = useState(screenHeight);
  useEffect(() => {
    const update = () => setHeight(screenHeight());
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, []);
  return height;
}

/** A percentage of the screen's height in CSS pixels. */
export const percentOf = (percent: number, height: number) => `${(percent / 100) * height}px`;
