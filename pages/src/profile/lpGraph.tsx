// The ranked Solo/Duo LP history as a line chart, with a hover tip per point.
import { useState } from "preact/hooks";
import { formatShortDate } from "../shared/ui/locale";
import { lpEntryLabel, type LpEntry } from "../shared/stats/lpTracking";
import { formatPlain } from "../shared/ui/numberFormats";
import {
  axisDates,
  hoveredIndex,
  lpChartGeometry,
  lpChartHeight,
  lpChartMargins,
  lpChartWidth,
  type LpPoint,
  lpPoints,
  plotBottom,
  plotLeft,
  plotRight,
  plotTop,
} from "./lpGraphModel";

const percent = (fraction: number) => `${(fraction * 100).toFixed(2)}%`;

const rankText = (p: LpPoint) => `${lpEntryLabel(p.entry)} · ${formatPlain(p.entry.lp)} LP`;

export function LpGraph(props: { history: LpEntry[] }) {
  const [hovered, setHovered] = useState<number | null>(null);
  const points = lpPoints(props.history);
  if (points.length === 0) {
    return (
      <p class="small muted">Play a ranked Solo/Duo game and your LP starts being tracked here.</p>
    );
  }
  if (points.length === 1) {
    const [only] = points;
    return (
      <p class="small muted">
        Tracking from {lpEntryLabel(only.entry)} {formatPlain(only.entry.lp)} LP. The graph fills in
        as you play ranked games.
      </p>
    );
  }
  const g = lpChartGeometry(points.map((p) => p.value));
  const first = points[0];
  const last = points[points.length - 1];
  const change = last.value - first.value;
  const since = formatShortDate(first.entry.at);
  const n = points.length;
  const hover = hovered !== null && hovered < n ? hovered : null;

  const onMove = (event: PointerEvent) => {
    const image = event.currentTarget as SVGSVGElement;
    const box = image.getBoundingClientRect();
    if (box.width <= 0) return;
    setHovered(hoveredIndex(((event.clientX - box.left) / box.width) * lpChartWidth, n));
  };

  return (
    <div class="lp-graph">
      <div class="lp-summary">
        <span class="lp-now">{rankText(last)}</span>
        <span class={change >= 0 ? "lp-up" : "lp-down"}>
          {change >= 0 ? "+" : "−"}
          {Math.abs(change)} LP{since === "" ? "" : ` since ${since}`}
        </span>
      </div>
      <div class="lp-chart">
        <svg
          viewBox={`0 0 ${lpChartWidth} ${lpChartHeight}`}
          role="img"
          aria-label="LP over time"
          onPointerMove={onMove}
          onPointerLeave={() => setHovered(null)}
        >
          <defs>
            <linearGradient id="lp-fill" x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stop-color="#64d2ff" stop-opacity="0.28" />
              <stop offset="100%" stop-color="#64d2ff" stop-opacity="0" />
            </linearGradient>
          </defs>
          {g.grid.map((line) => (
            <line
              key={line.value}
              class="lp-grid"
              x1={plotLeft}
              x2={plotRight}
              y1={line.y}
              y2={line.y}
            />
          ))}
          <path d={g.area} fill="url(#lp-fill)" />
          <path class="lp-line" d={g.line} />
          {hover !== null && (
            <g>
              <line
                class="lp-cross"
                x1={g.xy[hover][0]}
                x2={g.xy[hover][0]}
                y1={plotTop}
                y2={plotBottom}
              />
              <circle class="lp-dot" cx={g.xy[hover][0]} cy={g.xy[hover][1]} r={5} />
            </g>
          )}
          <circle class="lp-dot" cx={g.xy[n - 1][0]} cy={g.xy[n - 1][1]} r={4} />
        </svg>
        {/* The labels are the page's own text, not the drawing's, so they keep a readable size
            however narrow the card scales the chart. */}
        {g.grid.map(
          (line) =>
            line.label !== null && (
              <span
                key={line.value}
                class="lp-axis lp-axis-y"
                style={{
                  top: percent(line.labelY / lpChartHeight),
                  right: percent(1 - plotLeft / lpChartWidth),
                }}
              >
                {line.label}
              </span>
            ),
        )}
        <div
          class="lp-dates"
          style={{
            marginLeft: percent(plotLeft / lpChartWidth),
            marginRight: percent(lpChartMargins.right / lpChartWidth),
          }}
        >
          {axisDates(first.entry.at, last.entry.at).map((date, i) => (
            <span key={i} class="lp-axis">
              {date}
            </span>
          ))}
        </div>
        {hover !== null && (
          <div class="lp-tip" style={{ left: `${(g.xy[hover][0] / lpChartWidth) * 100}%` }}>
            <strong>{rankText(points[hover])}</strong>
            <span>{formatShortDate(points[hover].entry.at)}</span>
          </div>
        )}
      </div>
    </div>
  );
}
