// Keeps a narrow overlay window exactly as tall as its content, at a fixed width, and remembers
// the last height per window so the next start opens at it. A page may ask that content grown
// taller than its window stays hidden until the window has grown: a frame drawn while the window
// grows can show the grown content with its top unpainted, and a hidden one shows nothing cut.

import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { currentWindow } from "./commands";
import { loadStored, storeText } from "../settings/storedSettings";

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

export interface FitOptions {
  /** Hide the content again whenever it grows taller than the window, until the window fits. */
  hideWhileGrowing?: boolean;
}

/**
 * Gives a ref callback for the element that wraps all of the page's content, and whether the
 * content may be on screen: from when the first fitted size is (the page keeps the content hidden
 * until then), and with `hideWhileGrowing` not while the window grows to a taller content.
 */
export function useFitWindow(
  width: number,
  options: FitOptions = {},
): [(element: Element | null) => void, boolean] {
  const hideWhileGrowing = options.hideWhileGrowing ?? false;
  const [ready, setReady] = useState(false);
  const observer = useRef<ResizeObserver | null>(null);
  // The width at which content was last measured and applied.
  const fittedWidth = useRef<number | null>(null);
  // The height last asked of the window, content gone or not; null before any.
  const askedHeight = useRef<number | null>(null);
  // Counts the sizes asked: only the latest one's arrival shows the content.
  const asked = useRef(0);

  // Open at the remembered height until the content is measured (content already rendered at
  // mount is measured first, as refs attach before effects run).
  useEffect(() => {
    if (fittedWidth.current === width) return;
    const stored = storedFitHeight(currentWindow().label);
    if (stored === null) return;
    askedHeight.current = stored;
    void setWindowSize(width, stored);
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
        const before = askedHeight.current;
        askedHeight.current = height;
        if (hideWhileGrowing && (before === null || height > before)) setReady(false);
        const turn = ++asked.current;
        void setWindowSize(width, height).then(() =>
          afterTwoFrames(() => {
            if (turn === asked.current) setReady(true);
          }),
        );
      };
      observer.current = new ResizeObserver(measure);
      observer.current.observe(element);
      measure();
    },
    [width, hideWhileGrowing],
  );

  return [attach, ready];
}
