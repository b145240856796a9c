// What the minimap overlay draws: Summoner's Rift's jungle camps and inhibitors, their
// countdowns, and a jungler's first clear as points on the map.
import type { LiveEvent, LiveGameData } from "../shared/game/liveGame";
import { championOf } from "../shared/game/champions";
import { runningGameMode, surfacesOf } from "../shared/game/gameMode";
import { findActivePlayer, isSpectating } from "../shared/game/liveGame";
import type { StaticData } from "../shared/staticData/staticData";
import type { JunglePath } from "../shared/stats/statsTypes";
import { figure } from "../shared/ui/numberFormats";
import { positionOf } from "../shared/game/positions";
import { idOrZero, isText } from "../shared/basics/records";
import { readStructure, type StructureLane } from "../shared/game/structures";

/** The side of the square map in game units. */
export const mapSide = 14870;
export const riftMapNumber = 11;
export const inhibitorRespawnSeconds = 300;
export const soonSeconds = 10;
/** The jungle path is drawn until this game time. */
export const pathUntilSeconds = 270;

export type Team = 100 | 200;
export type Point = readonly [x: number, y: number];
export type SpotKind = "buff" | "camp" | "scuttle";

export interface JungleCamp {
  key: string;
  label: string;
  kind: "buff" | "camp";
  at: Point;
}

export interface TimerSpot {
  id: string;
  kind: SpotKind;
  at: Point;
}

export interface InhibitorSpot {
  at: Point;
  team: Team;
  lane: StructureLane;
}

/** The view of one snapshot that the minimap draws from. */
export interface MinimapGame {
  gameTime: number;
  myTeam: Team;
  championKey: number;
  jungler: boolean;
  /** The mode's jungle is the one the statistics' first clears are of (not URF's, say). */
  pathOffered: boolean;
  events: LiveEvent[];
}

/** A label on the map: its text, where it stands and its classes. */
export interface MapLabel {
  id: string;
  text: string;
  at: Point;
  classes: string;
}

/** The fractions of the frame's width and height at which a map point is drawn. */
export function mapFraction([x, y]: Point): [left: number, top: number] {
  return [x / mapSide, 1 - y / mapSide];
}

/** The point's mirror through the map's centre. */
export function mirrorPoint([x, y]: Point): Point {
  return [mapSide - x, mapSide - y];
}

/** The blue side's camps; the red side's are their mirrors. */
export const jungleCamps: readonly JungleCamp[] = [
  { key: "blue", label: "Blue", kind: "buff", at: [3821, 8101] },
  { key: "gromp", label: "Gromp", kind: "camp", at: [2288, 8448] },
  { key: "wolves", label: "Wolves", kind: "camp", at: [3783, 6495] },
  { key: "raptors", label: "Raptors", kind: "camp", at: [7061, 5325] },
  { key: "red", label: "Red", kind: "buff", at: [7762, 4011] },
  { key: "krugs", label: "Krugs", kind: "camp", at: [8394, 2641] },
];

export const scuttleTop: Point = [4400, 9640];
export const scuttleBot: Point = [10500, 5170];

export const campTimerSpots: readonly TimerSpot[] = [
  ...jungleCamps.map((camp) => ({ id: `blue-${camp.key}`, kind: camp.kind, at: camp.at })),
  ...jungleCamps.map((camp) => ({
    id: `red-${camp.key}`,
    kind: camp.kind,
    at: mirrorPoint(camp.at),
  })),
  { id: "scuttle-top", kind: "scuttle", at: scuttleTop },
  { id: "scuttle-bot", kind: "scuttle", at: scuttleBot },
];

export const firstSpawnSeconds: Readonly<Record<SpotKind, number>> = {
  buff: 90,
  camp: 90,
  scuttle: 210,
};

export const inhibitorSpots: readonly InhibitorSpot[] = [
  { team: 100, lane: "top", at: [1171, 3571] },
  { team: 100, lane: "mid", at: [3203, 3208] },
  { team: 100, lane: "bot", at: [3452, 1236] },
  { team: 200, lane: "top", at: [11261, 13676] },
  { team: 200, lane: "mid", at: [11598, 11667] },
  { team: 200, lane: "bot", at: [13604, 11316] },
];

/** Where an inhibitor of this structure name stands; none for a name whose team and lane
 * cannot both be read, so that no timer is ever drawn on a guessed side. */
export function inhibitorSpot(name: string): InhibitorSpot | undefined {
  const structure = readStructure(name);
  if (structure?.kind !== "inhibitor" || structure.lane === null) return undefined;
  return inhibitorSpots.find((s) => s.team === structure.team && s.lane === structure.lane);
}

/** Shown in preview mode while there is no game: a blue-side jungler at 1:02. */
export const minimapPreviewGame: MinimapGame = {
  gameTime: 62,
  myTeam: 100,
  championKey: 0,
  jungler: true,
  pathOffered: true,
  events: [{ EventName: "InhibKilled", EventTime: -150, InhibKilled: "Barracks_T2_C1" }],
};

export const minimapPreviewPath: JunglePath = {
  steps: ["red", "krugs", "raptors", "scuttleBot"],
  games: 0,
  share: 0,
  scope: "role",
};

/** "m:ss" of a number of seconds: 88 gives 1:28. */
export function formatCountdown(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = Math.floor(seconds % 60);
  return `${minutes}:${String(rest).padStart(2, "0")}`;
}

/** Whole seconds until a spot's first spawn, never below 0. */
export function campTimeLeft(kind: SpotKind, gameTime: number): number {
  return Math.max(0, Math.ceil(firstSpawnSeconds[kind] - gameTime));
}

/** A map frame smaller than this, in pixels (the default minimap below 1080p), is compact. */
export const compactFramePx = 240;

/**
 * The countdowns of the camps that have not spawned yet, in drawing order. A compact frame draws
 * the buffs' and the crabs' only: the other camps spawn with the buffs, whose chips tell their
 * time, and twelve chips would cover a small minimap.
 */
export function campTimers(gameTime: number, compact = false): MapLabel[] {
  const labels: MapLabel[] = [];
  for (const spot of campTimerSpots) {
    if (compact && spot.kind === "camp") continue;
    const left = campTimeLeft(spot.kind, gameTime);
    if (left <= 0) continue;
    const soon = left <= soonSeconds ? " soon" : "";
    const classes = `mm-timer ${spot.kind}${soon}`;
    labels.push({ id: spot.id, text: formatCountdown(left), at: spot.at, classes });
  }
  return labels;
}

/** The destroyed inhibitors still down, with their respawn countdowns, in order of death. */
export function inhibitorTimers(events: readonly LiveEvent[], gameTime: number, myTeam: Team) {
  const killedAt = new Map<string, number>();
  const byTime = [...events].sort((a, b) => Number(a.EventTime) - Number(b.EventTime) || 0);
  for (const event of byTime) {
    if (event.EventName === "InhibKilled" && typeof event.InhibKilled === "string") {
      if (event.InhibKilled !== "") killedAt.set(event.InhibKilled, Number(event.EventTime));
    } else if (event.EventName === "InhibRespawned" && typeof event.InhibRespawned === "string") {
      killedAt.delete(event.InhibRespawned);
    }
  }
  const labels: MapLabel[] = [];
  for (const [name, at] of killedAt) {
    const spot = inhibitorSpot(name);
    const left = Math.ceil(at + inhibitorRespawnSeconds - gameTime);
    if (!spot || !(left > 0)) continue;
    const side = spot.team === myTeam ? "ally" : "enemy";
    const classes = `mm-timer inhib ${side}`;
    labels.push({ id: `inhib-${name}`, text: formatCountdown(left), at: spot.at, classes });
  }
  return labels;
}

const enemyPrefix = "enemy:";

function splitStep(step: string): { enemy: boolean; key: string } {
  const enemy = step.startsWith(enemyPrefix);
  return { enemy, key: enemy ? step.slice(enemyPrefix.length) : step };
}

const campOf = (key: string) => jungleCamps.find((camp) => camp.key === key);

/** Where a path step lies for a player of `myTeam`; null for an unknown step. */
export function pathStepPoint(step: string, myTeam: Team): Point | null {
  const { enemy, key } = splitStep(step);
  let point: Point | null;
  if (key === "scuttleTop") point = scuttleTop;
  else if (key === "scuttleBot") point = scuttleBot;
  else point = campOf(key)?.at ?? null;
  if (point === null) return null;
  if (enemy) point = mirrorPoint(point);
  // The path is written for the blue side; a red-side player's map is its mirror.
  return myTeam === 200 ? mirrorPoint(point) : point;
}

/** The tooltip of a path step: "Krugs", "Enemy Raptors", "Scuttle (top)". */
export function pathStepLabel(step: string): string {
  if (step === "scuttleTop") return "Scuttle (top)";
  if (step === "scuttleBot") return "Scuttle (bot)";
  const { enemy, key } = splitStep(step);
  const camp = campOf(key);
  if (enemy) return `Enemy ${camp?.label ?? key}`;
  return camp?.label ?? step;
}

export interface PathMarker {
  step: string;
  number: number;
  at: Point;
}

/** The known steps of a path as numbered markers; fewer than two draw nothing. */
export function pathMarkers(steps: readonly string[], myTeam: Team): PathMarker[] {
  const markers: PathMarker[] = [];
  for (const step of steps) {
    const at = pathStepPoint(step, myTeam);
    if (at) markers.push({ step, number: markers.length + 1, at });
  }
  return markers.length >= 2 ? markers : [];
}

/** The SVG polyline points of the markers, in a 100 by 100 view box. */
export function routePoints(markers: readonly PathMarker[]): string {
  return markers
    .map(({ at }) => {
      const [left, top] = mapFraction(at);
      return `${100 * left},${100 * top}`;
    })
    .join(" ");
}

/** A path record's steps, or null when the record holds no list of texts. */
export function pathSteps(path: unknown): string[] | null {
  const steps = (path as { steps?: unknown } | null)?.steps;
  if (!Array.isArray(steps)) return null;
  return steps.filter(isText);
}

/** The minimap's view of a snapshot; null off Summoner's Rift or for a malformed snapshot.
 * Without the static data the timers still run; only the champion, and so the jungle path,
 * stays unknown. */
export function minimapGame(snapshot: LiveGameData, data: StaticData | null): MinimapGame | null {
  const info = snapshot?.gameData;
  if (!info || info.mapNumber !== riftMapNumber) return null;
  const gameTime = figure(info.gameTime);
  if (gameTime === null) return null;
  if (!Array.isArray(snapshot.allPlayers) || isSpectating(snapshot)) return null;
  const me = findActivePlayer(snapshot);
  const key = me && data ? Number(championOf(me, data)?.key) : 0;
  const events = snapshot.events?.Events;
  return {
    gameTime,
    myTeam: me?.team === "CHAOS" ? 200 : 100,
    championKey: idOrZero(key),
    jungler: positionOf(me) === "JUNGLE",
    pathOffered: surfacesOf(runningGameMode(info, null)).junglePath,
    events: Array.isArray(events) ? events.filter((e) => typeof e === "object" && e !== null) : [],
  };
}

/** A label with its shift in pixels from its point, so that it does not cover another. */
export interface PlacedLabel extends MapLabel {
  dx: number;
  dy: number;
}

/** About how large a timer chip is drawn, in pixels: 11 px bold figures with 5 px of padding,
 * all of it times `scale`. */
export function chipSize(text: string, scale = 1): [width: number, height: number] {
  return [(text.length * 7 + 12) * scale, 18 * scale];
}

/** How the chips scale with the frame: as drawn on the default 1080p minimap (264 px) and
 * larger, smaller with a smaller frame down to four fifths, where 11 px figures become 8.8 px. */
export function chipScale(framePx: number): number {
  return Math.min(1, Math.max(0.8, framePx / 264));
}

/**
 * Nudges apart the labels whose chips would overlap in a frame of `framePx` pixels: each
 * overlapping pair moves apart along the axis that needs the smaller move, half each, until
 * no two overlap (or after a bounded number of passes).
 */
export function separateLabels(
  labels: readonly MapLabel[],
  framePx: number,
  size: (text: string) => [number, number] = chipSize,
  gap = 2,
): PlacedLabel[] {
  const boxes = labels.map((label) => {
    const [left, top] = mapFraction(label.at);
    const [w, h] = size(label.text);
    return { x: left * framePx, y: top * framePx, w, h };
  });
  const start = boxes.map((box) => [box.x, box.y]);
  for (let pass = 0; pass < 50; pass++) {
    let moved = false;
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const a = boxes[i];
        const b = boxes[j];
        const overlapX = (a.w + b.w) / 2 + gap - Math.abs(b.x - a.x);
        const overlapY = (a.h + b.h) / 2 + gap - Math.abs(b.y - a.y);
        if (overlapX <= 0 || overlapY <= 0) continue;
        moved = true;
        if (overlapX <= overlapY) {
          const away = Math.sign(b.x - a.x) || 1;
          a.x -= (away * overlapX) / 2;
          b.x += (away * overlapX) / 2;
        } else {
          const away = Math.sign(b.y - a.y) || 1;
          a.y -= (away * overlapY) / 2;
          b.y += (away * overlapY) / 2;
        }
      }
    }
    if (!moved) break;
  }
  return labels.map((label, i) => ({
    ...label,
    dx: boxes[i].x - start[i][0],
    dy: boxes[i].y - start[i][1],
  }));
}
