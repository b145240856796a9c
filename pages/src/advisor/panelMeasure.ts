// How the drawn build panel keeps to its room: it measures its parts as they are drawn and folds
// them away by the rules of panelFold.ts.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { foldMore, foldPanel, type PanelFold, type PanelMeasure, unfolded } from "./panelFold";

/** The height of an element, 0 when it is not there. */
function heightOf(element: Element | null | undefined): number {
  return element ? element.getBoundingClientRect().height : 0;
}

/** What the unfolded panel's parts measure: each part's height with the gap before it. */
function measurePanel(panel: HTMLElement): PanelMeasure {
  const gap = parseFloat(getComputedStyle(panel).rowGap) || 0;
  const part = (name: string) => {
    const element = panel.querySelector(`:scope > [data-fold="${name}"]`);
    return element ? heightOf(element) + gap : 0;
  };
  const alerts = panel.querySelector(":scope > .bp-spikes");
  const firstAlert = heightOf(alerts?.firstElementChild);
  const rows = [...panel.querySelectorAll(".bp-options > li")];
  return {
    height: heightOf(panel),
    savings: {
      alertsToOne: alerts ? heightOf(alerts) - firstAlert : 0,
      notice: part("notice"),
      tags: part("tags"),
      game: part("game"),
      skills: part("skills"),
      champion: part("champion"),
      vs: part("vs"),
      alerts: alerts ? firstAlert + gap : 0,
      card: part("card"),
    },
    rows: rows.map((row, i) =>
      i === 0 ? 0 : row.getBoundingClientRect().bottom - rows[i - 1].getBoundingClientRect().bottom,
    ),
  };
}

/**
 * How far the panel folds to stay within `maxHeight`: each new content is laid out whole once
 * and measured before it is painted, then folded; a fold that still overflows (a line that wraps
 * once another has gone) folds one step further, so the panel never ends taller than its room
 * while it has anything left to give up.
 */
export function usePanelFold(
  maxHeight: number | undefined,
  optionCount: number,
  content: unknown[],
) {
  const ref = useRef<HTMLDivElement>(null);
  const [fold, setFold] = useState<PanelFold>(unfolded);
  // The content the fold was measured for: a new one is drawn whole first.
  const measured = useRef<unknown[] | null>(null);
  const key = [maxHeight, optionCount, ...content];
  const fresh =
    measured.current === null ||
    measured.current.length !== key.length ||
    key.some((value, i) => value !== measured.current![i]);
  // After every render; each pass folds further or stops, so it cannot loop.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- runs after every render on purpose
  useLayoutEffect(() => {
    const panel = ref.current;
    if (maxHeight === undefined || !panel) return;
    if (fresh) {
      measured.current = key;
      setFold(foldPanel(measurePanel(panel), maxHeight));
      return;
    }
    if (heightOf(panel) <= maxHeight) return;
    const further = foldMore(fold, optionCount);
    if (further) setFold(further);
  });
  return [ref, maxHeight === undefined || fresh ? unfolded : fold] as const;
}
