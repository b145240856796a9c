// The minimap overlay: camp and inhibitor timers and the jungler's first clear, drawn in a frame
// laid over the game's own minimap.
import { useRef, useState } from "preact/hooks";
import { getLiveGameData } from "../shared/game/gameCommands";
import {
  useOverlayLayout,
  useOverlayPreview,
  useOverlayToggle,
} from "../shared/game/overlayLayout";
import { useStaticData } from "../shared/staticData/staticData";
import { fetchJunglePath } from "../shared/stats/statsApi";
import { useShownValue } from "../shared/ui/shownWork";
import { usePoll, useRefreshTick } from "../shared/ui/usePoll";
import {
  campTimers,
  chipScale,
  chipSize,
  compactFramePx,
  inhibitorTimers,
  mapFraction,
  minimapGame,
  minimapPreviewGame,
  minimapPreviewPath,
  pathMarkers,
  pathStepLabel,
  pathSteps,
  pathUntilSeconds,
  routePoints,
  separateLabels,
  type MinimapGame,
  type PlacedLabel,
  type PathMarker,
  type Point,
} from "./minimapModel";
import { percentOf, useScreenHeight } from "./screenSize";
import "./minimap.css";

export const gamePollMs = 1000;
export const pathPollMs = 30_000;

/** A path as held by the page: its steps and the champion they were asked for. */
interface HeldPath {
  championKey: number;
  steps: string[];
}

/** Where a point is drawn in the frame, shifted by whole pixels where given. */
function pointStyle(at: Point, dx = 0, dy = 0) {
  const [left, top] = mapFraction(at);
  const place = (percent: number, shift: number) =>
    shift === 0 ? `${percent}%` : `calc(${percent}% + ${shift.toFixed(1)}px)`;
  return { left: place(100 * left, dx), top: place(100 * top, dy) };
}

function Labels({ labels }: { labels: PlacedLabel[] }) {
  return (
    <>
      {labels.map((label) => (
        <div key={label.id} class={label.classes} style={pointStyle(label.at, label.dx, label.dy)}>
          {label.text}
        </div>
      ))}
    </>
  );
}

function Route({ markers }: { markers: PathMarker[] }) {
  return (
    <>
      <svg class="mm-route" viewBox="0 0 100 100" preserveAspectRatio="none">
        <polyline points={routePoints(markers)} />
      </svg>
      {markers.map((marker) => (
        <div
          key={marker.number}
          class="mm-step"
          title={pathStepLabel(marker.step)}
          style={pointStyle(marker.at)}
        >
          {marker.number}
        </div>
      ))}
    </>
  );
}

/** The game view, and the key of the jungle path to ask for (0 for none). */
interface MinimapFollow {
  game: MinimapGame | null;
  pathKey: number;
}

/**
 * Follows the running game every second while any of the minimap's features is on (the window
 * is never shown otherwise); none off Summoner's Rift and without a game. The game's clock, its
 * kill times and the path key are read on every poll; what they give on screen is drawn only
 * while the window is shown.
 */
function useMinimapGame(enabled: boolean): MinimapFollow {
  const { data } = useStaticData();
  const refresh = useRefreshTick();
  const [game, offer] = useShownValue<MinimapGame | null>(null);
  const [pathKey, setPathKey] = useState(0);
  usePoll(
    async () => {
      if (!enabled) {
        setPathKey(0);
        return offer([], () => null);
      }
      try {
        const live = await getLiveGameData();
        const view = minimapGame(live, data);
        setPathKey(view?.jungler && view.pathOffered ? view.championKey : 0);
        offer([live, data], () => view);
      } catch {
        setPathKey(0);
        offer([], () => null);
      }
    },
    gamePollMs,
    [data, refresh, enabled],
  );
  return { game, pathKey };
}

/**
 * The most common first clear of the jungler's champion, asked every 30 s until one is held.
 * A service that could not be reached, like an answer without a path, holds nothing, so the
 * next ask reaches the service again; the minimap has no room for a notice and stays silent.
 * A held path belongs to its champion: another jungler's champion asks afresh.
 */
function useJunglePath(key: number): string[] | null {
  const held = useRef<HeldPath | null>(null);
  const [path, setPath] = useState<HeldPath | null>(null);
  usePoll(
    async () => {
      if (key === 0 || held.current?.championKey === key) return;
      const steps = pathSteps(await fetchJunglePath(key));
      if (steps === null) return;
      held.current = { championKey: key, steps };
      setPath(held.current);
    },
    pathPollMs,
    [key],
  );
  return path !== null && path.championKey === key ? path.steps : null;
}

export function MinimapPage() {
  const jungleTimers = useOverlayToggle("jungleTimers");
  const junglePath = useOverlayToggle("junglePath");
  const inhibTimers = useOverlayToggle("inhibTimers");
  const { game: live, pathKey } = useMinimapGame(jungleTimers || junglePath || inhibTimers);
  const livePath = useJunglePath(pathKey);
  const layout = useOverlayLayout();
  const preview = useOverlayPreview();
  const height = useScreenHeight();

  const game = live ?? (preview ? minimapPreviewGame : null);
  if (!game) return null;
  const steps = live ? livePath : minimapPreviewPath.steps;
  const showPath = junglePath && game.jungler && game.gameTime < pathUntilSeconds && steps;
  const markers = showPath ? pathMarkers(steps, game.myTeam) : [];

  const framePx = (layout.mapSize / 100) * height;
  const scale = chipScale(framePx);
  const labels = [
    ...(jungleTimers ? campTimers(game.gameTime, framePx < compactFramePx) : []),
    ...(inhibTimers ? inhibitorTimers(game.events, game.gameTime, game.myTeam) : []),
  ];

  const side = percentOf(layout.mapSide, height);
  const frameStyle = {
    width: percentOf(layout.mapSize, height),
    height: percentOf(layout.mapSize, height),
    bottom: percentOf(layout.mapBottom, height),
    ...(layout.mapLeft ? { left: side } : { right: side }),
    "--mm-scale": scale,
  };
  return (
    <div class={preview ? "mm-frame preview" : "mm-frame"} style={frameStyle}>
      {markers.length > 0 && <Route markers={markers} />}
      <Labels labels={separateLabels(labels, framePx, (text) => chipSize(text, scale))} />
    </div>
  );
}
