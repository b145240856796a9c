// The Game tab: champion select, the game in progress (the embedded build panel and the five
// lanes) or, in a Swiftplay or Quickplay lobby, the lobby-pick editor; otherwise what to do next.
import { useState } from "preact/hooks";
import { useBuildPanelData } from "../advisor/advisorHooks";
import type { BuildAdvice } from "../advisor/buildAdvice";
import { csLead, type LaneBoard, type LanePlayer } from "../advisor/laneBoard";
import { BuildPanel, useNewPick } from "../advisor/buildPanel";
import { PlayerProfile, type PlayerRef } from "../profile/playerProfile";
import type { GameflowPhase } from "../shared/clientOps";
import { formatSignedNumber, formatThousands } from "../shared/numberFormats";
import { unknownChampionText, type LiveGameState } from "../shared/champions";
import { Boundary } from "../shared/errorBoundary";
import { championIconUrl, type StaticData } from "../shared/staticData";
import { EmptyState, LargeTitle } from "../shared/blocks";
import { ChampSelectHelper } from "./champSelect";
import { LobbyPickEditor } from "./lobbyPicks";
import { parseRiotId } from "../shared/riotId";

const roleShort: Readonly<Record<string, string>> = {
  TOP: "TOP",
  JUNGLE: "JGL",
  MIDDLE: "MID",
  BOTTOM: "BOT",
  UTILITY: "SUP",
};

/** The row label of a lane position. */
export function laneRoleShort(position: string): string {
  return Object.hasOwn(roleShort, position) ? roleShort[position] : position;
}

export type DiffTone = "ahead" | "behind" | "even";

export function diffTone(value: number): DiffTone {
  if (value > 0) return "ahead";
  return value < 0 ? "behind" : "even";
}

/** A difference between arrows that point to the side ahead: the allies left, the enemies right. */
function arrowed(value: number, unit = ""): string {
  const left = value > 0 ? "◀ " : "";
  const right = value < 0 ? " ▶" : "";
  return `${left}${formatSignedNumber(value)}${unit}${right}`;
}

export interface GameTabProps {
  phase: GameflowPhase | null;
  data: StaticData | null;
  /** The static data failed to load; the window says why above the tab. */
  dataFailed?: boolean;
  advice: BuildAdvice | null;
  /** What the running game is to the player; absent or null while it cannot be told. */
  liveState?: LiveGameState | null;
  lobbyPicks: boolean;
}

const queueUp =
  "Champion select and live games open here on their own. Queue up and Brindleway takes it " +
  "from there.";

/** What the Game tab says while no champion select, game or pick editor is open, by phase. */
export function gameTabWaiting(phase: GameflowPhase | null): { title: string; text: string } {
  switch (phase) {
    case null:
      return {
        title: "No game right now",
        text: "Open the League client and Brindleway will connect automatically.",
      };
    case "Matchmaking":
      return {
        title: "In queue",
        text: "Looking for a match. Champion select opens here as soon as one is found.",
      };
    case "ReadyCheck":
      return {
        title: "Match found",
        text: "Accept the match in the League client; champion select opens here next.",
      };
    case "GameStart":
      return {
        title: "Loading into the game",
        text: "The live game, with its build and lanes, opens here once the game has loaded.",
      };
    case "WaitingForStats":
    case "PreEndOfGame":
    case "EndOfGame":
      return {
        title: "Game over",
        text: "The match's review opens from Home once Riot publishes it. " + queueUp,
      };
    default:
      return { title: "No game right now", text: queueUp };
  }
}

/** What the Game tab says while the player spectates a game. */
export const spectatingText = {
  title: "You're spectating",
  text: "Build advice and the overlays are for games you play, so they stay off while you watch.",
};

/** What the Game tab says while the player's champion is one the game data does not know. */
export function unknownChampionMessage(champion: string): { title: string; text: string } {
  const who = champion === unknownChampionText ? "this champion" : champion;
  return {
    title: "No build advice for this champion",
    text:
      `Brindleway doesn't know ${who} yet, so it has no build advice for them. ` +
      "It will once Riot's game data includes them.",
  };
}

export function GameTab({ phase, data, dataFailed, advice, liveState, lobbyPicks }: GameTabProps) {
  if (!data) {
    return (
      <LargeTitle
        title="Game"
        subtitle={dataFailed ? undefined : "Loading champion and item data…"}
      />
    );
  }
  if (phase === "ChampSelect") {
    return (
      <>
        <LargeTitle title="Champion select" />
        <div class="cs-page">
          <Boundary what="champion select">
            <ChampSelectHelper data={data} />
          </Boundary>
        </div>
      </>
    );
  }
  if (phase === "InProgress" && !advice && liveState?.kind === "spectating") {
    return (
      <>
        <LargeTitle title="Live game" subtitle="Spectating" />
        <EmptyState icon="game" title={spectatingText.title} text={spectatingText.text} />
      </>
    );
  }
  if (phase === "InProgress" && !advice && liveState?.kind === "unknownChampion") {
    const text = unknownChampionMessage(liveState.champion);
    return (
      <>
        <LargeTitle title="Live game" subtitle={liveState.champion} />
        <EmptyState icon="game" title={text.title} text={text.text} />
      </>
    );
  }
  if (phase === "InProgress") {
    const subtitle = advice
      ? `${advice.champion.name} · ${advice.role}`
      : "Waiting for the game to load…";
    return (
      <>
        <LargeTitle title="Live game" subtitle={subtitle} />
        <div class="bd-pair live-pair">
          <Boundary what="the build panel">
            <LiveBuildPanelCard data={data} />
          </Boundary>
          {advice && (
            <Boundary what="the lanes">
              <LanesCard advice={advice} data={data} />
            </Boundary>
          )}
        </div>
      </>
    );
  }
  const waiting = gameTabWaiting(phase);
  const empty = <EmptyState icon="game" title={waiting.title} text={waiting.text} />;
  return (
    <>
      <LargeTitle title={lobbyPicks ? "Swiftplay picks" : "Game"} />
      {phase !== null ? (
        <Boundary what="your lobby picks">
          <LobbyPickEditor data={data} fallback={empty} />
        </Boundary>
      ) : (
        empty
      )}
    </>
  );
}

/**
 * The build panel of the running game, drawn inside the window; nothing until it has data. While
 * the window is hidden or minimised its poll keeps the alerts and leaves the rest until shown.
 */
export function LiveBuildPanelCard({ data }: { data: StaticData }) {
  const panel = useBuildPanelData(data);
  const newPick = useNewPick(panel);
  if (!panel) return null;
  return (
    <div class="card">
      <BuildPanel panel={panel} data={data} newPick={newPick} embedded />
    </div>
  );
}

/** The player behind a lane side, with the numeric key of the champion they play; null when
 * the side has no usable Riot ID (a bot). */
export function lanePlayerRef(side: LanePlayer, data: StaticData): PlayerRef | null {
  const player = parseRiotId(side.riotId ?? "");
  if (!player) return null;
  const champion = Object.hasOwn(data.champions, side.championId)
    ? data.champions[side.championId]
    : undefined;
  return champion ? { ...player, championId: Number(champion.key) } : player;
}

export function LanesCard({ advice, data }: { advice: BuildAdvice; data: StaticData }) {
  const [player, setPlayer] = useState<PlayerRef | null>(null);
  const onPick = (side: LanePlayer) => setPlayer(lanePlayerRef(side, data));
  return (
    <div class="card">
      <h2 class="card-title">Lanes</h2>
      <LaneTable report={advice.lanes} version={data.version} onPick={onPick} />
      {player && <PlayerProfile player={player} data={data} onClose={() => setPlayer(null)} />}
    </div>
  );
}

export interface LaneTableProps {
  report: LaneBoard;
  version: string;
  onPick?: (side: LanePlayer) => void;
}

export function LaneTable({ report, version, onPick }: LaneTableProps) {
  if (report.lanes.length === 0) {
    return <p class="muted small">No lane positions in this game mode.</p>;
  }
  const { ally, enemy } = report.teamGold;
  const teamDiff = ally - enemy;
  return (
    <div class="lane-board">
      <div class="lane-totals">
        <span>{formatThousands(ally)}</span>
        <span class={diffTone(teamDiff)}>{arrowed(teamDiff, "g")}</span>
        <span>{formatThousands(enemy)}</span>
      </div>
      <div class="lane-rows">
        <span class="lane-head" />
        <span class="lane-head">Ally</span>
        <span class="lane-head">CS</span>
        <span class="lane-head">Gold</span>
        <span class="lane-head right">Enemy</span>
        {report.lanes.map((lane) => (
          <LaneRow key={lane.position} lane={lane} version={version} onPick={onPick} />
        ))}
      </div>
    </div>
  );
}

function LaneRow({
  lane,
  version,
  onPick,
}: {
  lane: LaneBoard["lanes"][number];
  version: string;
  onPick?: (side: LanePlayer) => void;
}) {
  // A fragment: the five cells take part in the grid directly.
  return (
    <>
      <span class="lane-role">{laneRoleShort(lane.position)}</span>
      <LaneSide side={lane.ally} version={version} align="left" onPick={onPick} />
      <span class={`lane-diff ${diffTone(csLead(lane.csDiff))}`}>
        {formatSignedNumber(csLead(lane.csDiff))}
      </span>
      <span class={`lane-diff ${diffTone(lane.goldDiff)}`}>{arrowed(lane.goldDiff)}</span>
      <LaneSide side={lane.enemy} version={version} align="right" onPick={onPick} />
    </>
  );
}

export interface LaneSideProps {
  side: LanePlayer;
  version: string;
  align: "left" | "right";
  onPick?: (side: LanePlayer) => void;
}

export function LaneSide({ side, version, align, onPick }: LaneSideProps) {
  const image = (
    <img src={championIconUrl(version, side.championId)} width={24} height={24} alt={side.name} />
  );
  const pickable = onPick !== undefined && parseRiotId(side.riotId ?? "") !== null;
  return (
    <div class={`lane-side ${align}`}>
      {pickable ? (
        <button
          type="button"
          class="plain lane-player"
          title={`${side.riotId}: view their profile`}
          onClick={() => onPick(side)}
        >
          {image}
        </button>
      ) : (
        <span title={side.name}>{image}</span>
      )}
      <span class="lane-cs">{side.cs}</span>
    </div>
  );
}
