// The Tier list tab: champions of the chosen queue and position sorted into six tiers.
import { useEffect, useMemo, useState } from "preact/hooks";
import { Boundary } from "../shared/errorBoundary";
import { championIconUrl, type StaticData } from "../shared/staticData";
import {
  aramQueue,
  fetchChampionsWithPatches,
  fetchHealth,
  patchLabel,
  rankedSoloQueue,
} from "../shared/statsApi";
import type { ChampionStatsRow } from "../shared/statsTypes";
import { formatCount, formatPercentMathRound } from "../shared/numberFormats";
import { EmptyState, LargeTitle, Segmented } from "./blocks";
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

/** The queues to offer, from a health report read once per visit. */
function useOfferedQueues(onOffered: (queues: string[]) => void): string[] {
  const [offered, setOffered] = useState<string[]>([rankedValue]);
  useEffect(() => {
    let alive = true;
    void fetchHealth().then((report) => {
      if (!alive) return;
      const queues = availableTierQueues(report);
      setOffered(queues);
      onOffered(queues);
    });
    return () => {
      alive = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- read once per visit of the tab
  }, []);
  return offered;
}

interface ChampionList {
  champions: ChampionStatsRow[] | null;
  patches: string[];
}

/** The rows of one queue and position; only the answer to the latest request is applied. */
function useChampionList(queue: string, position: string | undefined): ChampionList {
  const [list, setList] = useState<ChampionList>({ champions: null, patches: [] });
  useEffect(() => {
    let current = true;
    setList((old) => ({ champions: null, patches: old.patches }));
    const statsQueue = queue === rankedValue ? undefined : Number(queue);
    void fetchChampionsWithPatches(position, statsQueue).then((answer) => {
      if (current) setList(answer);
    });
    return () => {
      current = false;
    };
  }, [queue, position]);
  return list;
}

export function TierListTab(props: { data: StaticData }) {
  const [queue, setQueue] = useState(rankedValue);
  const [position, setPosition] = useState("ALL");
  const offered = useOfferedQueues((queues) =>
    setQueue((q) => (queues.includes(q) ? q : rankedValue)),
  );
  const aram = queue === aramValue;
  const asked = aram || position === "ALL" ? undefined : position;
  const { champions, patches } = useChampionList(queue, asked);
  const rows = useMemo(() => (champions ? assignTiers(champions) : []), [champions]);
  const queueOptions = tierQueueOptions.filter((o) => offered.includes(o.value));

  return (
    <>
      <LargeTitle
        title="Tier list"
        subtitle={subtitle(patches)}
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
      {champions === null ? (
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
