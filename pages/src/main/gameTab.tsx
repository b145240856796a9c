// The Game tab: champion select, the game in progress (the embedded build panel and the five
// lanes) or, in a Swiftplay or Quickplay lobby, the lobby-pick editor; otherwise what to do next.
import { useState } from "preact/hooks";
import { useBuildPanelData } from "../advisor/advisorHooks";
import type { BuildAdvice } from "../advisor/buildAdvice";
import { csLead, type LaneBoard, type LanePlayer } from "../advisor/laneBoard";
import { BuildPanel, useNewPick } from "../advisor/buildPanel";
import { PlayerProfile, type PlayerRef } from "../profile/playerProfile";
import type { GameflowPhase } from "../shared/client/clientGameflow";
import { formatSignedNumber, formatThousands } from "../shared/ui/numberFormats";
import { unknownChampionIcon, type LiveGameState } from "../shared/game/champions";
import { Boundary } from "../shared/ui/errorBoundary";
import { surfacesOf, type GameMode } from "../shared/game/gameMode";
import { championIconUrl, type StaticData } from "../shared/staticData/staticData";
import { EmptyState, LargeTitle } from "../shared/ui/blocks";
import { ChampSelectHelper } from "./champSelect";
import { LobbyPickEditor } from "./lobbyPicks";
import { parseRiotId } from "../shared/ui/riotId";
import {
  arrowed,
  diffTone,
  champSelectWithoutData,
  gameTabWaiting,
  lanePlayerRef,
  laneRoleShort,
  modeOffer,
  spectatingText,
  unknownChampionMessage,
} from "./gameTabModel";

export interface GameTabProps {
  phase: GameflowPhase | null;
  data: StaticData | null;
  /** The static data failed to load; the window says why above the tab. */
  dataFailed?: boolean;
  advice: BuildAdvice | null;
  /** What the running game is to the player; absent or null while it cannot be told. */
  liveState?: LiveGameState | null;
  /** The running game's mode; absent or null while it cannot be read. */
  mode?: GameMode | null;
  lobbyPicks: boolean;
}

export function GameTab(props: GameTabProps) {
  const { phase, data, dataFailed, advice, liveState, mode, lobbyPicks } = props;
  if (!data) {
    const inChampSelect = phase === "ChampSelect";
    return (
      <>
        <LargeTitle
          title={inChampSelect ? "Champion select" : "Game"}
          subtitle={dataFailed ? undefined : "Loading champion and item data…"}
        />
        {inChampSelect && dataFailed && (
          <EmptyState
            icon="game"
            title={champSelectWithoutData.title}
            text={champSelectWithoutData.text}
          />
        )}
      </>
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
  const surfaces = mode ? surfacesOf(mode) : null;
  const offers = modeOffer(mode);
  if (phase === "InProgress" && offers) {
    return (
      <>
        <LargeTitle title="Live game" subtitle={mode!.name} />
        <EmptyState icon="game" title={offers.title} text={offers.text} />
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
      : mode && surfaces && !surfaces.buildAdvice
        ? mode.name
        : "Waiting for the game to load…";
    return (
      <>
        <LargeTitle title="Live game" subtitle={subtitle} />
        <div class="bd-pair live-pair">
          <Boundary what="the build panel">
            <LiveBuildPanelCard data={data} />
          </Boundary>
          {advice && surfaces?.laneBoard !== false && (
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
    <img
      src={side.unknown ? unknownChampionIcon : championIconUrl(version, side.championId)}
      width={24}
      height={24}
      alt={side.name}
    />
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
