// The scouting report's content: whom to scout in a game, what an enemy's recent games say
// about them, and which enemies queue together.
import { figure, formatCount, formatPercentHalfUp, missingText } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import type { LiveGameData, LivePlayer } from "../shared/game/liveGame";
import { championIdOf } from "../shared/game/champions";
import { enemiesOf, findActivePlayer } from "../shared/game/liveGame";
import type { StaticData } from "../shared/staticData/staticData";
import type { PremadeGroup, ScoutReport } from "../shared/stats/statsTypes";
import { positionOf } from "../shared/game/positions";

export type ScoutLabel = "Lane opponent" | "Enemy jungler";

/** An enemy worth a report: the lane opponent or the enemy jungler. */
export interface ScoutTarget {
  label: ScoutLabel;
  /** The Riot ID, "Name#TAG": the card's identity. */
  name: string;
  championId: string;
  position: string;
}

export interface ScoutCardState extends ScoutTarget {
  report: ScoutReport | null;
  loading: boolean;
  /** The last ask failed: the service could not be reached; the next poll asks again. */
  unreachable?: boolean;
}

export type ScoutTone = "good" | "danger";

export interface ScoutLine {
  text: string;
  tone: ScoutTone | null;
}

export interface ScoutReportLines {
  lines: ScoutLine[];
  tip: string | null;
}

/** Per group that queues together: the champion id of each member, or the unmatched Riot ID. */
export interface PremadeRow {
  champions: string[];
}

/** Creep score at 10 minutes that counts as normal, by position. */
export function expectedCs10(position: string): number {
  const byPosition: Record<string, number> = { TOP: 70, MIDDLE: 72, BOTTOM: 72, JUNGLE: 55 };
  return Object.hasOwn(byPosition, position) ? byPosition[position] : 65;
}

const hasRiotTag = (player: LivePlayer) => (player.riotId ?? "").includes("#");

function target(player: LivePlayer, label: ScoutLabel, data: StaticData): ScoutTarget {
  return {
    label,
    name: player.riotId ?? "",
    championId: championIdOf(player, data),
    position: positionOf(player),
  };
}

/** At most two targets: the lane opponent, then the enemy jungler; only Riot IDs with a tag. */
export function scoutTargets(snapshot: LiveGameData, data: StaticData): ScoutTarget[] {
  const me = findActivePlayer(snapshot);
  const mine = positionOf(me);
  if (!me || mine === "") return [];
  const enemies = enemiesOf(snapshot, me);
  const opponent = enemies.find((p) => positionOf(p) === mine);
  const jungler = enemies.find((p) => positionOf(p) === "JUNGLE");
  const targets: ScoutTarget[] = [];
  if (opponent) {
    const label = mine === "JUNGLE" ? "Enemy jungler" : "Lane opponent";
    targets.push(target(opponent, label, data));
  }
  if (jungler && jungler !== opponent) targets.push(target(jungler, "Enemy jungler", data));
  return targets.filter((t) => t.name.includes("#"));
}

/** The enemies whose Riot IDs can be asked about, in snapshot order. */
export function premadeCandidates(snapshot: LiveGameData): LivePlayer[] {
  const me = findActivePlayer(snapshot);
  return me ? enemiesOf(snapshot, me).filter(hasRiotTag) : [];
}

/** One row per group; members matched to the enemies' champions regardless of letter case. */
export function premadeRows(
  groups: readonly PremadeGroup[],
  enemies: LivePlayer[],
  data: StaticData,
): PremadeRow[] {
  const championOf = (riotId: string) => {
    const wanted = riotId.toLowerCase();
    const enemy = enemies.find((p) => (p.riotId ?? "").toLowerCase() === wanted);
    return enemy ? championIdOf(enemy, data) : riotId;
  };
  return groups.map((group) => {
    const riotIds: unknown[] = Array.isArray(group?.riotIds) ? group.riotIds : [];
    return { champions: riotIds.filter((id) => typeof id === "string").map(championOf) };
  });
}

/** A count of a report's: a whole number from 0 up, else null (missing). */
function reportCount(value: unknown): number | null {
  const count = figure(value);
  return count !== null && Number.isInteger(count) && count >= 0 ? count : null;
}

/** A count as written in a report's lines: "–" when missing. */
const countText = (count: number | null): string =>
  count === null ? missingText : formatCount(count);

/** Lane records sorted by value, largest first; a missing or odd value counts as 0, ties keep
 * order; a record that is none has no lanes. */
function byShare(record: unknown) {
  return Object.entries(isRecord(record) ? record : {})
    .map(([lane, share]: [string, unknown]) => ({ lane, share: figure(share) ?? 0 }))
    .sort((a, b) => b.share - a.share);
}

function farmingLine(report: ScoutReport): ScoutLine | null {
  const cs = figure(report.avgCs10);
  if (cs === null || report.position === "UTILITY") return null;
  const expected = expectedCs10(report.position);
  const tone: ScoutTone | null = cs < expected - 10 ? "good" : cs > expected + 8 ? "danger" : null;
  const note = tone === "good" ? " (low)" : tone === "danger" ? " (strong farmer)" : "";
  return { text: `${Math.round(cs)} CS at 10 min${note}`, tone };
}

function jungleLines(report: ScoutReport, lines: ScoutLine[]): string | null {
  const start: Record<string, unknown> = isRecord(report.startSide) ? report.startSide : {};
  const [top, bot] = [reportCount(start.top) ?? 0, reportCount(start.bot) ?? 0];
  const side = top > bot ? "top" : bot > top ? "bot" : null;
  if (side) {
    const n = Math.max(top, bot);
    const text = `Starts ${side} side in ${n} of ${countText(reportCount(report.games))} games`;
    lines.push({ text, tone: null });
  }
  const fights = byShare(report.gankShare).filter((entry) => entry.share >= 0.2);
  if (fights.length > 0) {
    const list = fights
      .map((entry) => `${entry.lane} ${formatPercentHalfUp(entry.share)}`)
      .join(", ");
    lines.push({ text: `Early fights by lane: ${list}`, tone: "danger" });
  }
  if (!side) return null;
  const other = side === "top" ? "bot" : "top";
  return `Expect them ${other} side around 3:15 after a ${side}-side start. Ward accordingly.`;
}

function roamLines(report: ScoutReport, lines: ScoutLine[]): string | null {
  // From 0.5 up to a plausible figure, written as received: never in exponent form.
  const roams = figure(report.roamsPerGame);
  if (roams === null || !(roams >= 0.5)) return null;
  const main = byShare(report.roamTargets)[0]?.lane;
  const mostly = main !== undefined ? `, mostly ${main}` : "";
  const text = `Roams ${roams}× per game before 14:00${mostly}`;
  lines.push({ text, tone: "danger" });
  const target = main !== undefined ? `${main} lane` : "team";
  return `Ping your ${target} when they leave lane, then take their tower plates.`;
}

/** The card's footer: "Last 10 mid games · 6W 4L"; a count that is missing reads "–". */
export function reportFooter(report: ScoutReport, role: string): string {
  const games = reportCount(report.games);
  const wins = reportCount(report.wins);
  const losses = games !== null && wins !== null && wins <= games ? games - wins : null;
  return `Last ${countText(games)} ${role} games · ${countText(wins)}W ${countText(losses)}L`;
}

/** The report as plain lines, and the first tip that applies. */
export function scoutReportLines(report: ScoutReport): ScoutReportLines {
  const lines: ScoutLine[] = [];
  let tip: string | null = null;
  const farming = farmingLine(report);
  if (farming) lines.push(farming);

  // A count that is missing gives no line of its own.
  const games = reportCount(report.games);
  const earlyDeathGames = reportCount(report.earlyDeathGames);
  const firstBloodGames = reportCount(report.firstBloodGames);
  if (games !== null && earlyDeathGames !== null && earlyDeathGames / games >= 0.5) {
    const text = `Dies before 8:00 in ${earlyDeathGames} of ${games} games`;
    lines.push({ text, tone: "good" });
    tip =
      "They overextend early. Trade hard in the first few minutes and ask your jungler for an " +
      "early gank.";
  } else if (earlyDeathGames === 0) {
    lines.push({ text: "Never died before 8:00 in recent games", tone: null });
  }
  if (games !== null && firstBloodGames !== null && firstBloodGames / games >= 0.4) {
    const text = `In on first blood in ${firstBloodGames} of ${games} games`;
    lines.push({ text, tone: "danger" });
    tip ??= "They look for first blood. Respect their level 2 and 3 timings.";
  }
  const positionTip =
    report.position === "JUNGLE" ? jungleLines(report, lines) : roamLines(report, lines);
  return { lines, tip: tip ?? positionTip };
}
