// The gold chart of a match review: the team and lane gold differences minute by minute, the
// player's deaths, the turning point as a band, a crosshair with a tooltip, and a table.
import { useRef, useState } from "preact/hooks";
import type { MatchFacts } from "../shared/stats/matchTypes";
import { formatPlain, formatSignedNumber } from "../shared/ui/numberFormats";
import { formatClock } from "./formats";
import {
  type TurningPoint,
  deathsNear,
  formatGoldAxis,
  goldChartHeight,
  goldChartModel,
  goldChartWidth,
  laneGoldColor,
  minuteAtUnits,
  plotBottom,
  plotLeft,
  plotRight,
  plotTop,
  teamGoldColor,
} from "./goldChartModel";

export const formatChartMinute = formatClock;

function Swatch(props: { color: string }) {
  return <i class="swatch" style={{ background: props.color }} />;
}

export function GoldChart(props: { facts: MatchFacts; highlight?: TurningPoint | null }) {
  const { facts, highlight } = props;
  const [hovered, setHovered] = useState<number | null>(null);
  const svg = useRef<SVGSVGElement>(null);
  const chart = goldChartModel(facts);
  const { x, y, hasLane } = chart;
  const opponent = facts.opponent?.name || "lane opponent";

  const follow = (event: PointerEvent) => {
    const box = svg.current?.getBoundingClientRect();
    const width = box && box.width > 0 ? box.width : goldChartWidth;
    const units = ((event.clientX - (box?.left ?? 0)) / width) * goldChartWidth;
    setHovered(minuteAtUnits(units, chart.lastMinute));
  };

  return (
    <figure class="gold-chart">
      <div class="chart-legend" aria-hidden="true">
        <span>
          <Swatch color={teamGoldColor} />
          Team gold difference
        </span>
        {hasLane && (
          <span>
            <Swatch color={laneGoldColor} />
            You vs {opponent}
          </span>
        )}
        <span class="muted">✕ your deaths</span>
      </div>
      <div class="chart-wrap">
        <svg
          ref={svg}
          viewBox={`0 0 ${goldChartWidth} ${goldChartHeight}`}
          role="img"
          aria-label={chart.label}
        >
          {highlight && (
            <rect
              class="turning-band"
              x={x(highlight.from)}
              y={plotTop}
              width={Math.max(2, x(highlight.to) - x(highlight.from))}
              height={plotBottom - plotTop}
              rx={6}
            />
          )}
          {chart.ticks.map((t) => (
            <g key={`tick${t}`}>
              <line
                class={t === 0 ? "axis-zero" : "grid"}
                x1={plotLeft}
                x2={plotRight}
                y1={y(t)}
                y2={y(t)}
              />
              <text class="axis-label" x={plotLeft - 8} y={y(t) + 4} text-anchor="end">
                {t === 0 ? "even" : formatGoldAxis(t)}
              </text>
            </g>
          ))}
          {chart.minuteLabels.map((m) => (
            <text key={`min${m}`} class="axis-label" x={x(m)} y={212} text-anchor="middle">
              {m}m
            </text>
          ))}
          {chart.points.length > 0 && (
            <path class="series" d={chart.line("team")} stroke={teamGoldColor} />
          )}
          {hasLane && <path class="series" d={chart.line("lane")} stroke={laneGoldColor} />}
          {chart.endLabels.map((label) => (
            <text
              key={label.series}
              class="end-label"
              x={x(chart.points[chart.points.length - 1].minute) + 6}
              y={label.y}
            >
              {label.text}
            </text>
          ))}
          {chart.deaths.map((d, i) => (
            <g key={i} class="death-mark">
              <circle cx={d.x} cy={d.y} r={6} />
              <path d={`M${d.x - 3},${d.y - 3} L${d.x + 3},${d.y + 3}`} />
              <path d={`M${d.x + 3},${d.y - 3} L${d.x - 3},${d.y + 3}`} />
            </g>
          ))}
          {hovered !== null && (
            <line class="crosshair" x1={x(hovered)} x2={x(hovered)} y1={plotTop} y2={plotBottom} />
          )}
          <rect
            class="chart-hit"
            x={plotLeft}
            y={0}
            width={plotRight - plotLeft}
            height={goldChartHeight}
            fill="transparent"
            onPointerMove={follow}
            onPointerLeave={() => setHovered(null)}
          />
        </svg>
        {hovered !== null && <ChartTooltip facts={facts} minute={hovered} chart={chart} />}
      </div>
      <details class="chart-table">
        <summary class="muted small">Show as table</summary>
        <table>
          <thead>
            <tr>
              <th>Minute</th>
              <th>Team</th>
              {hasLane && <th>You vs lane</th>}
            </tr>
          </thead>
          <tbody>
            {chart.tableRows.map((p, i) => (
              <tr key={i}>
                <td>{formatPlain(p.minute)}</td>
                <td>{formatSignedNumber(p.team)}</td>
                {hasLane && <td>{p.lane === null ? "–" : formatSignedNumber(p.lane)}</td>}
              </tr>
            ))}
          </tbody>
        </table>
      </details>
    </figure>
  );
}

function ChartTooltip(props: {
  facts: MatchFacts;
  minute: number;
  chart: ReturnType<typeof goldChartModel>;
}) {
  const { chart, minute } = props;
  const team = Math.round(chart.valueAt("team", minute));
  const lane = Math.round(chart.valueAt("lane", minute));
  const near = deathsNear(
    chart.deaths.map((d) => d.death),
    minute,
  );
  return (
    <div class="chart-tooltip" style={{ left: `${(chart.x(minute) / goldChartWidth) * 100}%` }}>
      <b>{formatChartMinute(minute)}</b>
      <div>
        <Swatch color={teamGoldColor} />
        Team {formatSignedNumber(team)}g
      </div>
      {chart.hasLane && (
        <div>
          <Swatch color={laneGoldColor} />
          You {formatSignedNumber(lane)}g
        </div>
      )}
      {near.map((d, i) => (
        <div key={i}>
          ✕ Died at {d.time} to {d.killer}
        </div>
      ))}
    </div>
  );
}
