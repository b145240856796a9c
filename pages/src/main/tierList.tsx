// The Tier list tab: champions of the chosen queue and position sorted into six tiers.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { Boundary } from "../shared/errorBoundary";
import { championIconUrl, type StaticData } from "../shared/staticData";
import {
  aramQueue,
  fetchChampionsWithPatches,
  fetchHealth,
  patchLabel,
  rankedSoloQueue,
} from "../shared/statsApi";
import { isUnreachable } from "../shared/statsRequest";
import type { ChampionStatsRow } from "../shared/statsTypes";
import { formatCount, formatPercentMathRound } from "../shared/numberFormats";
import { StatsUnreachableNotice } from "../shared/tryAgain";
import { EmptyState, LargeTitle, Segmented } from "../shared/blocks";
import {
  type TierRow,
  assignTiers,
  availableTierQueues,
  tierPositionNames,
  tierPositionOptions,
  tierQueueOptions,
} from "./tierListModel";

const rankedValue = String(rankedSoloQueue);
const aramValue = String(aramQueue);

function subtitle(patches: string[]): string {
  if (patches.length >= 2)
    return `From games on ${patchLabel(patches)}: the new patch is still filling in`;
  return `From games Brindleway has collected on ${patchLabel(patches) || "this patch"}`;
}

const everyQueue = tierQueueOptions.map((option) => option.value);

/** The queues to offer, from a health report read once per visit; every queue while the
 * service cannot be reached (the choice stays, and each list says if it failed), and the
 * report asked again with `retry`. */
function useOfferedQueues(onOffered: (queues: string[]) => void): [string[], () => void] {
  const [offered, setOffered] = useState<string[]>([rankedValue]);
  const [attempt, setAttempt] = useState(0);
  const failed = useRef(false);
  useEffect(() => {
    let alive = true;
    void fetchHealth().then((report) => {
      if (!alive) return;
      failed.current = isUnreachable(report);
      const queues = isUnreachable(report) ? [...everyQueue] : availableTierQueues(report);
      setOffered(queues);
      onOffered(queues);
    });
    return () => {
      alive = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read once per visit, or on retry
  }, [attempt]);
  return [offered, () => failed.current && setAttempt((n) => n + 1)];
}

interface ChampionList {
  champions: ChampionStatsRow[] | null;
  patches: string[];
  unreachable: boolean;
}

/** The rows of one queue and position; only the answer to the latest request is applied. The
 * second value asks again and gives whether the service answered. */
function useChampionList(
  queue: string,
  position: string | undefined,
): [ChampionList, () => Promise<boolean>] {
  const [list, setList] = useState<ChampionList>({
    champions: null,
    patches: [],
    unreachable: false,
  });
  const latest = useRef(0);
  const load = useCallback(
    async (fresh: boolean) => {
      const ask = ++latest.current;
      if (fresh) setList((old) => ({ champions: null, patches: old.patches, unreachable: false }));
      const statsQueue = queue === rankedValue ? undefined : Number(queue);
      const answer = await fetchChampionsWithPatches(position, statsQueue);
      if (ask !== latest.current) return false;
      if (isUnreachable(answer)) {
        setList((old) => ({ champions: null, patches: old.patches, unreachable: true }));
        return false;
      }
      setList({ ...answer, unreachable: false });
      return true;
    },
    [queue, position],
  );
  useEffect(() => {
    void load(true);
    return () => {
      latest.current += 1;
    };
  }, [load]);
  return [list, () => load(false)];
}

export function TierListTab(props: { data: StaticData }) {
  const [queue, setQueue] = useState(rankedValue);
  const [position, setPosition] = useState("ALL");
  const [offered, retryQueues] = useOfferedQueues((queues) =>
    setQueue((q) => (queues.includes(q) ? q : rankedValue)),
  );
  const aram = queue === aramValue;
  const asked = aram || position === "ALL" ? undefined : position;
  const [{ champions, patches, unreachable }, retryList] = useChampionList(queue, asked);
  const retry = () => {
    retryQueues();
    return retryList();
  };
  const rows = useMemo(() => (champions ? assignTiers(champions) : []), [champions]);
  const queueOptions = tierQueueOptions.filter((o) => offered.includes(o.value));

  // Without the service no games stand behind the list: the subtitle is left out, and the
  // notice below says what failed.
  return (
    <>
      <LargeTitle
        title="Tier list"
        subtitle={unreachable ? undefined : subtitle(patches)}
        accessory={
          queueOptions.length > 1 && (
            <Segmented value={queue} options={queueOptions} onChange={setQueue} />
          )
        }
      />
      {!aram && (
        <div class="tier-roles">
          <Segmented value={position} options={tierPositionOptions} onChange={setPosition} />
        </div>
      )}
      {unreachable ? (
        <StatsUnreachableNotice retry={retry} />
      ) : champions === null ? (
        <p class="muted">Loading…</p>
      ) : rows.length === 0 ? (
        <EmptyState
          icon="game"
          title="Not enough games yet"
          text="This list fills in as more matches are collected for this mode."
        />
      ) : (
        <Boundary what="the tier list">
          <TierTable rows={rows} data={props.data} aram={aram} allView={position === "ALL"} />
        </Boundary>
      )}
    </>
  );
}

function TierTable(props: { rows: TierRow[]; data: StaticData; aram: boolean; allView: boolean }) {
  const { rows, data, aram } = props;
  const showPosition = props.allView && !aram;
  return (
    <div class="card tier-card">
      <table class="tier-table">
        <thead>
          <tr>
            <th>#</th>
            <th class="left">Champion</th>
            <th>Tier</th>
            <th>Win</th>
            <th>Pick</th>
            {!aram && <th>Ban</th>}
            <th>Games</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => {
            const champion = data.championsByKey.get(row.championId);
            if (!champion) return null;
            const positionName =
              showPosition && Object.hasOwn(tierPositionNames, row.position)
                ? tierPositionNames[row.position]
                : undefined;
            return (
              <tr key={`${row.championId}-${row.position}`}>
                <td class="muted">{index + 1}</td>
                <td class="left">
                  <div class="tier-champ">
                    <img
                      src={championIconUrl(data.version, champion.id)}
                      width={30}
                      height={30}
                      alt=""
                    />
                    <span>
                      {champion.name}
                      {positionName && <span class="muted small"> · {positionName}</span>}
                    </span>
                  </div>
                </td>
                <td>
                  <span class={`tier-badge t-${row.tier.replace("+", "plus")}`}>{row.tier}</span>
                </td>
                <td class={row.winRate >= 0.5 ? "wr-up" : "wr-down"}>
                  {formatPercentMathRound(row.winRate)}
                </td>
                <td>{formatPercentMathRound(row.pickRate)}</td>
                {!aram && <td>{formatPercentMathRound(row.banRate)}</td>}
                <td class="muted">{formatCount(row.games)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
