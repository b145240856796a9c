// The lobby-pick editor: Swiftplay and Quickplay have no champion select, so each of the player's
// picks in the lobby gets its rune page and summoner spells (and an item set) from here.
import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";
import { minBuildGames } from "../advisor/slotOptions";
import {
  getLobbyPicks,
  setLobbyPick,
  type LobbyPicks,
  type LobbySlot,
} from "../shared/client/clientLobby";
import { clientMessage } from "../shared/client/clientRequest";
import { type RuneOption } from "../shared/client/clientRunes";
import { Boundary } from "../shared/ui/errorBoundary";
import { failureMessage, writeLog } from "../shared/host/pageLog";
import { championIconUrl, type StaticData } from "../shared/staticData/staticData";
import { fetchChampionDetailWithFallback, swiftplayQueue } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import { StatsUnreachableNotice } from "../shared/stats/tryAgain";
import { useKeyed, useLoad } from "../shared/ui/useLoad";
import type { ChampionDetail } from "../shared/stats/statsTypes";
import { formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";
import { usePoll } from "../shared/ui/usePoll";
import { buildItemSetBlocks, writeItemSet } from "./itemSet";
import { runeOptions } from "./pickAdvice";
import { RunePageView } from "./runePageView";
import {
  championKeyOf,
  lobbyQueueName,
  positionPreferenceName,
  statsPosition,
} from "./lobbyPicksModel";

export const lobbyPollMs = 2000;
/** The map of the item sets written for lobby picks: Summoner's Rift. */
export const lobbyItemSetMap = 11;

export function LobbyPickEditor(props: { data: StaticData; fallback: ComponentChildren }) {
  const [picks, setPicks] = useState<LobbyPicks | null>(null);
  usePoll(async () => {
    const next = await getLobbyPicks().catch(() => null);
    // An unchanged lobby keeps its old value, so the cards do not re-render every poll.
    setPicks((previous) =>
      previous && next && JSON.stringify(previous) === JSON.stringify(next) ? previous : next,
    );
  }, lobbyPollMs);
  if (!picks) return <>{props.fallback}</>;
  return (
    <>
      <p class="muted lobby-intro">
        {lobbyQueueName(picks.queueId)} has no champion select, so set each pick's runes and spells
        here before you queue. Importing changes only that pick in the lobby.
      </p>
      <div class="lobby-picks">
        {picks.slots.map((slot, index) => (
          <Boundary key={index} what={`pick ${index + 1}`}>
            <LobbyPickCard slot={slot} index={index} data={props.data} />
          </Boundary>
        ))}
      </div>
    </>
  );
}

interface Builds {
  detail: ChampionDetail | null;
  fromRanked: boolean;
  pages: RuneOption[];
  /** The statistics service could not be reached. */
  unreachable?: boolean;
}

const noBuilds: Builds = { detail: null, fromRanked: false, pages: [] };

/** The statistics and the first two rune pages of a champion; Swiftplay's, else ranked. */
async function loadBuilds(championKey: number, position: string | undefined): Promise<Builds> {
  const { detail, queue } = await fetchChampionDetailWithFallback(
    championKey,
    position,
    swiftplayQueue,
  );
  if (isUnreachable(detail)) return { ...noBuilds, unreachable: true };
  if (!detail) return noBuilds;
  return { detail, fromRanked: queue !== swiftplayQueue, pages: runeOptions(detail).slice(0, 2) };
}

export interface LobbyPickCardProps {
  slot: LobbySlot;
  index: number;
  data: StaticData;
}

export function LobbyPickCard({ slot, index, data }: LobbyPickCardProps) {
  const championKey = championKeyOf(slot);
  const champion = championKey ? data.championsByKey.get(championKey) : undefined;
  const position = statsPosition(slot.positionPreference);
  // Answers and statuses of an earlier champion or position are dropped.
  const loaded = useLoad(champion ? () => loadBuilds(championKey, position) : null, [
    championKey,
    position,
  ]);
  const { begin } = useKeyed([championKey, position]);
  const [status, setStatus] = useState("");
  useEffect(() => setStatus(""), [championKey, position]);
  const pick = index + 1;
  const builds =
    loaded.outcome === null ? null : loaded.outcome.ok ? loaded.outcome.value : noBuilds;
  /** Loads the builds again; gives whether the service answered. */
  const retry = async () => {
    const again = await loaded.retry();
    return again === null || !again.ok || !again.value.unreachable;
  };

  if (!champion) {
    return (
      <div class="card lobby-pick empty">
        <p class="muted">Pick {pick}: choose a champion in the lobby.</p>
      </div>
    );
  }

  const importPage = async (option: RuneOption) => {
    const still = begin();
    const show = (text: string) => still() && setStatus(text);
    const name = champion.name;
    show("Importing…");
    try {
      await setLobbyPick(index, option, championKey);
    } catch (failure) {
      show(`Import failed: ${clientMessage(failure)}`);
      writeLog("ERROR", `Swiftplay import for ${name} failed: ${failureMessage(failure)}`);
      return;
    }
    let suffix = "";
    const detail = builds?.detail;
    if (detail?.items?.length && detail.games >= minBuildGames) {
      try {
        const blocks = buildItemSetBlocks(detail.items, data, lobbyItemSetMap);
        await writeItemSet(championKey, name, lobbyItemSetMap, blocks);
        suffix = " and item set";
      } catch (failure) {
        writeLog("ERROR", `Swiftplay item set for ${name} failed: ${String(failure)}`);
      }
    }
    show(`Imported runes, spells${suffix} into pick ${pick}`);
    writeLog("INFO", `Swiftplay: imported runes, spells${suffix} for ${name} (pick ${pick})`);
  };

  return (
    <div class="card lobby-pick">
      <div class="champ">
        <img src={championIconUrl(data.version, champion.id)} width={52} height={52} alt="" />
        <div>
          <div class="champ-name">{champion.name}</div>
          <div class="muted">
            Pick {pick} · {positionPreferenceName(slot.positionPreference)}
          </div>
          {builds?.detail && (
            <div class="champ-stats">
              {formatPercentMathRound(builds.detail.winRate)} WR ·{" "}
              {formatCount(builds.detail.games)} games
              {builds.fromRanked ? " (ranked data)" : " in Swiftplay"}
            </div>
          )}
        </div>
      </div>
      {builds === null ? (
        <p class="muted small">Loading builds…</p>
      ) : builds.unreachable ? (
        <StatsUnreachableNotice retry={retry} />
      ) : builds.pages.length === 0 ? (
        <p class="muted small">No rune data for this champion yet.</p>
      ) : (
        <ul class="pages">
          {builds.pages.map((option, i) => (
            <li key={i}>
              <RunePageView page={option} data={data} />
              <button type="button" onClick={() => void importPage(option)}>
                Import
              </button>
            </li>
          ))}
        </ul>
      )}
      {status !== "" && <p class="status">{status}</p>}
    </div>
  );
}
