// Keeps a narrow overlay window exactly as tall as its content, at a fixed width, and remembers
// the last height per window so the next start opens at it.

import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { currentWindow } from "./commands";
import { loadStored, storeText } from "./storedSettings";

const heightKey = (label: string) => `fitHeight:${label}`;

/** The remembered height of a window: a finite number above 0, else null. */
export function storedFitHeight(label: string): number | null {
  const text = loadStored(heightKey(label));
  if (text === null) return null;
  const height = Number(text);
  return Number.isFinite(height) && height > 0 ? height : null;
}

function setWindowSize(width: number, height: number): Promise<void> {
  return currentWindow()
    .setSize(width, height)
    .catch(() => undefined);
}

function afterTwoFrames(then: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(then));
}

/**
 * Gives a ref callback for the element that wraps all of the page's content, and whether the
 * first fitted size is on screen (the page keeps the content hidden until then).
 */
export function useFitWindow(width: number): [(element: Element | null) => void, boolean] {
  const [ready, setReady] = useState(false);
  const observer = useRef<ResizeObserver | null>(null);
  // The width at which content was last measured and applied.
  const fittedWidth = useRef<number | null>(null);

  // Open at the remembered height until the content is measured (content already rendered at
  // mount is measured first, as refs attach before effects run).
  useEffect(() => {
    if (fittedWidth.current === width) return;
    const stored = storedFitHeight(currentWindow().label);
    if (stored !== null) void setWindowSize(width, stored);
  }, [width]);

  const attach = useCallback(
    (element: Element | null) => {
      observer.current?.disconnect();
      observer.current = null;
      if (!element) return;
      const label = currentWindow().label;
      let last = 0;
      const measure = () => {
        const height = Math.ceil(element.getBoundingClientRect().height);
        if (!(height > 0) || height === last) return;
        last = height;
        fittedWidth.current = width;
        storeText(heightKey(label), String(height));
        void setWindowSize(width, height).then(() => afterTwoFrames(() => setReady(true)));
      };
      observer.current = new ResizeObserver(measure);
      observer.current.observe(element);
      measure();
    },
    [width],
  );

  return [attach, ready];
}
