// The Patch notes tab: the newest patch's champion changes as the statistics service reports them.
import { useState } from "preact/hooks";
import { Boundary } from "../shared/ui/errorBoundary";
import { figure, formatCountOf, formatPercent1 } from "../shared/ui/numberFormats";
import { isRecord, textOf } from "../shared/basics/records";
import { championIconUrl, type StaticData } from "../shared/staticData/staticData";
import { displayPatch, fetchPatchNotes } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import { StatsUnreachableNotice, statsLoading, useStatsAnswer } from "../shared/stats/tryAgain";
import type { GamesWins, PatchChampionChange, PatchNotesReport } from "../shared/stats/statsTypes";
import { LargeTitle, Segmented } from "../shared/ui/blocks";

export type PatchChange = PatchChampionChange;
export type Verdict = PatchChange["verdict"];
type Filter = Verdict | "all";

export const verdictNames: Readonly<Record<Verdict, string>> = {
  buff: "Buff",
  nerf: "Nerf",
  adjust: "Adjusted",
};

export const patchMinGames = 40;
/** More changes than there are champions: a longer list is cut to this. */
export const maxPatchChanges = 300;

const footnote =
  "Buff and nerf labels and summaries are written by AI from Riot's notes. " +
  "Win rates are from ranked games Brindleway has collected on this patch and the one before.";

const filterOptions: readonly { value: Filter; label: string }[] = [
  { value: "all", label: "All" },
  { value: "buff", label: "Buffs" },
  { value: "nerf", label: "Nerfs" },
  { value: "adjust", label: "Adjusted" },
];

const counters: readonly { verdict: Verdict; suffix: string }[] = [
  { verdict: "buff", suffix: " buffs" },
  { verdict: "nerf", suffix: " nerfs" },
  { verdict: "adjust", suffix: " adjusted" },
];

/** The service's list, or an empty one when the field is missing or not a list. */
const listOf = <T,>(value: readonly T[] | undefined): readonly T[] =>
  Array.isArray(value) ? value : [];

const isText = (value: unknown): value is string => typeof value === "string";

/** A patch's win rate from its games and wins: null with too few games or figures that are no
 * counts (wins beyond the games). */
function patchWinRate(record: GamesWins | undefined): number | null {
  if (!isRecord(record)) return null;
  const games = figure(record.games);
  const wins = figure(record.wins);
  if (games === null || wins === null || games < patchMinGames) return null;
  return wins >= 0 && wins <= games ? wins / games : null;
}

export function WinRateChange(props: { winRate?: { now?: GamesWins; before?: GamesWins } }) {
  const { now, before } = isRecord(props.winRate) ? props.winRate : {};
  const was = patchWinRate(before);
  const is = patchWinRate(now);
  if (was === null || is === null) {
    return <div class="pn-rate muted small">Win rate: not enough games yet</div>;
  }
  const change = (is - was) * 100;
  const direction = change >= 0.5 ? "up" : change <= -0.5 ? "down" : undefined;
  return (
    <div class="pn-rate small">
      <span class="muted">
        {formatPercent1(was)} → {formatPercent1(is)}
      </span>
      <b class={direction}>
        {change >= 0 ? "+" : ""}
        {change.toFixed(1)}%
      </b>
    </div>
  );
}

export function PatchChangeCard(props: { change: PatchChange; data: StaticData }) {
  const { change, data } = props;
  const [open, setOpen] = useState(false);
  const champion =
    change.championId === undefined ? undefined : data.championsByKey.get(change.championId);
  // A verdict the page does not know is shown as none.
  const verdict = Object.hasOwn(verdictNames, change.verdict) ? change.verdict : "";
  return (
    <article class={`pn-card ${verdict}${open ? " open" : ""}`}>
      <button
        type="button"
        class="plain pn-head"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {champion && (
          <img src={championIconUrl(data.version, champion.id)} width={48} height={48} alt="" />
        )}
        <div class="pn-title">
          <span class="pn-name">{textOf(change.name)}</span>
          {verdict !== "" && <span class={`pn-verdict ${verdict}`}>{verdictNames[verdict]}</span>}
        </div>
        <span class="pn-chevron" aria-hidden="true">
          ›
        </span>
      </button>
      <p class="pn-summary">{textOf(change.summary)}</p>
      <WinRateChange winRate={change.winRate} />
      {open && (
        <div class="pn-details">
          {textOf(change.context) !== "" && <p class="muted small">{change.context}</p>}
          {listOf(change.details).map((group, i) => (
            <div class="pn-detail" key={i}>
              <b>{textOf(group?.title)}</b>
              <ul>
                {listOf(group?.lines)
                  .filter(isText)
                  .map((line, i) => (
                    <li key={i}>{line}</li>
                  ))}
              </ul>
            </div>
          ))}
        </div>
      )}
    </article>
  );
}

function PatchReport(props: { report: PatchNotesReport; data: StaticData }) {
  const { report, data } = props;
  const [filter, setFilter] = useState<Filter>("all");
  // A change without its champion's name has nothing to show under.
  const changes = listOf(report.champions)
    .slice(0, maxPatchChanges)
    .filter((change) => isRecord(change) && isText(change.name) && change.name !== "");
  const shown = filter === "all" ? changes : changes.filter((c) => c.verdict === filter);
  return (
    <>
      <LargeTitle
        title={isText(report.patch) ? `Patch ${displayPatch(report.patch)}` : "Patch notes"}
        subtitle={`${formatCountOf(changes.length, "champion")} changed · from Riot's official patch notes`}
      />
      <div class="pn-summary-row">
        {counters.map(({ verdict, suffix }) => (
          <div class={`pn-count ${verdict}`} key={verdict}>
            <b>{changes.filter((c) => c.verdict === verdict).length}</b>
            {suffix}
          </div>
        ))}
        <Segmented value={filter} options={filterOptions} onChange={setFilter} />
      </div>
      <div class="pn-grid">
        {shown.map((change) => (
          <Boundary key={change.name} what="this change">
            <PatchChangeCard change={change} data={data} />
          </Boundary>
        ))}
      </div>
      <p class="muted small pn-foot">{footnote}</p>
    </>
  );
}

export function PatchNotesTab(props: { data: StaticData }) {
  const [report, retry] = useStatsAnswer(fetchPatchNotes, []);
  if (report === statsLoading) {
    return <LargeTitle title="Patch notes" subtitle="Reading the newest patch…" />;
  }
  if (isUnreachable(report)) {
    return (
      <>
        <LargeTitle title="Patch notes" />
        <StatsUnreachableNotice retry={retry} />
      </>
    );
  }
  if (report === null) {
    return (
      <LargeTitle
        title="Patch notes"
        subtitle="Couldn't load the patch notes right now. Try again in a bit."
      />
    );
  }
  return (
    <Boundary what="the patch notes">
      <PatchReport report={report} data={props.data} />
    </Boundary>
  );
}
