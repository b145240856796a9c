// The scouting overlay: a report on the lane opponent and the enemy jungler from their recent
// games, and the enemies who queue together.
import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { championById } from "../advisor/lookup";
import { lcuRequest } from "../shared/client/clientRequest";
import { getLiveGameData } from "../shared/game/gameCommands";
import { useFitWindow } from "../shared/host/fitWindow";
import type { LivePlayer } from "../shared/game/liveGame";
import { roleWord } from "../shared/game/positions";
import { championIconUrl, useStaticData, type StaticData } from "../shared/staticData/staticData";
import { fetchPremades, fetchScoutReport, normalizeQueue } from "../shared/stats/statsApi";
import { isUnreachable } from "../shared/stats/statsRequest";
import type { ScoutReport } from "../shared/stats/statsTypes";
import { useShownValue } from "../shared/ui/shownWork";
import { PlayerName } from "../shared/ui/blocks";
import { StatsUnreachableNotice } from "../shared/stats/tryAgain";
import { StaticDataLine } from "./staticDataLine";
import { usePoll, useRefreshTick } from "../shared/ui/usePoll";
import {
  premadeCandidates,
  premadeRows,
  reportFooter,
  scoutReportLines,
  scoutTargets,
  type PremadeRow,
  type ScoutCardState,
  type ScoutTarget,
} from "./scoutModel";

/** The scout window's configured width, which the page fits its height at. */
export const scoutWidth = 300;
export const scoutPollMs = 5000;

const sessionPath = "/lol-gameflow/v1/session";

/** The queue of the game in progress, from the client's game flow session. */
async function currentQueue(): Promise<number> {
  const session = await lcuRequest<{ gameData?: { queue?: { id?: unknown } } } | null>(
    "GET",
    sessionPath,
  ).catch(() => null);
  const id = session?.gameData?.queue?.id;
  return normalizeQueue(typeof id === "number" ? id : null);
}

/** The premade groups shown, and whether the last ask could not reach the service. */
interface Premades {
  rows: PremadeRow[];
  unreachable: boolean;
}

const noPremades: Premades = { rows: [], unreachable: false };
const premadesUnreachable: Premades = { rows: [], unreachable: true };

interface Scouting {
  cards: ScoutCardState[];
  premades: Premades;
}

/**
 * Polls the game every 5 s: a card per target, each report asked once per game (again after a
 * failed request), and the premade groups asked again whenever the list of enemies changes.
 * What is asked and answered is kept whether the window is shown or not; the cards are laid out
 * only while it is shown.
 */
function useScouting(data: StaticData | null, refresh: number): Scouting {
  const [cards, offerCards] = useShownValue<ScoutCardState[]>([]);
  const [premades, offerPremades] = useShownValue<Premades>(noPremades);
  const cardsNow = useRef<ScoutCardState[]>([]);
  // The settled answer of every Riot ID asked this game: its report, or null for none.
  const settled = useRef(new Map<string, ScoutReport | null>());
  const premadeKey = useRef("");

  const showCards = (next: ScoutCardState[]) => {
    cardsNow.current = next;
    offerCards([next], () => next);
  };

  const clear = () => {
    showCards([]);
    settled.current = new Map();
    premadeKey.current = "";
    offerPremades([], () => noPremades);
  };

  const askPremades = (enemies: LivePlayer[], data: StaticData) => {
    const riotIds = enemies.map((p) => p.riotId ?? "");
    const key = riotIds.join(",");
    if (riotIds.length < 2 || key === premadeKey.current) return;
    premadeKey.current = key;
    void fetchPremades(riotIds).then((groups) => {
      // A failure or an answer without groups is asked again at the next poll; a failure is
      // shown until an answer comes.
      // An answer for another list of enemies, or from before the page was cleared, is stale.
      if (premadeKey.current !== key) return;
      if (Array.isArray(groups)) {
        offerPremades([groups, enemies], () => ({
          rows: premadeRows(groups, enemies, data),
          unreachable: false,
        }));
        return;
      }
      premadeKey.current = "";
      if (isUnreachable(groups)) offerPremades([], () => premadesUnreachable);
      else offerPremades([], () => noPremades);
    });
  };

  const cardFor = (t: ScoutTarget): ScoutCardState => {
    const kept = cardsNow.current.find((card) => card.name === t.name);
    if (kept) return kept;
    const answer = settled.current.get(t.name);
    return answer === undefined
      ? { ...t, report: null, loading: true }
      : { ...t, report: answer, loading: false };
  };

  const askReport = async (t: ScoutTarget, queue: number) => {
    const result = await fetchScoutReport(t.name, t.position, queue);
    const update = (change: Partial<ScoutCardState>) =>
      showCards(
        cardsNow.current.map((card) => (card.name === t.name ? { ...card, ...change } : card)),
      );
    // A failed ask ends the wait with the failure; it stays unsettled, so the next poll asks
    // again, and the card keeps saying so meanwhile.
    if (result.status === "error") return update({ loading: false, unreachable: true });
    const report = result.status === "ok" ? result.report : null;
    settled.current.set(t.name, report);
    update({ report, loading: false, unreachable: false });
  };

  usePoll(
    async () => {
      if (!data) return;
      try {
        const snapshot = await getLiveGameData();
        const queue = await currentQueue();
        const targets = scoutTargets(snapshot, data);
        askPremades(premadeCandidates(snapshot), data);
        showCards(targets.map(cardFor));
        const unasked = targets.filter((t) => !settled.current.has(t.name));
        await Promise.all(unasked.map((t) => askReport(t, queue)));
      } catch {
        clear();
      }
    },
    scoutPollMs,
    [data, refresh],
  );
  return { cards, premades };
}

function ChampionIcon(props: { data: StaticData; id: string; size: number; tooltip?: boolean }) {
  const champion = championById(props.data, props.id);
  if (!champion) return null;
  return (
    <img
      src={championIconUrl(props.data.version, champion.id)}
      width={props.size}
      height={props.size}
      alt={champion.name}
      title={props.tooltip ? champion.name : undefined}
    />
  );
}

function ReportBody({ report, role }: { report: ScoutReport; role: string }) {
  const { lines, tip } = scoutReportLines(report);
  return (
    <>
      <ul class="scout-lines">
        {lines.map((line) => (
          <li key={line.text} class={line.tone ?? undefined}>
            {line.text}
          </li>
        ))}
      </ul>
      {tip && <p class="scout-tip">{tip}</p>}
      <div class="muted tiny">{reportFooter(report, role)}</div>
    </>
  );
}

function ScoutCard({ card, data }: { card: ScoutCardState; data: StaticData }) {
  const role = roleWord(card.position, "");
  return (
    <div class="scout-card">
      <div class="scout-head">
        <ChampionIcon data={data} id={card.championId} size={28} />
        <div>
          <div class="scout-label">{card.label}</div>
          <PlayerName name={card.name} class="scout-name" />
        </div>
      </div>
      {card.loading ? (
        <div class="muted small">Reading their recent games…</div>
      ) : card.unreachable ? (
        <StatsUnreachableNotice />
      ) : card.report ? (
        <ReportBody report={card.report} role={role} />
      ) : (
        <div class="muted small">{`Not enough recent ${role} games to scout.`}</div>
      )}
    </div>
  );
}

function PremadeCard({ premades, data }: { premades: Premades; data: StaticData }) {
  return (
    <div class="scout-card">
      <div class="scout-label">Queuing together</div>
      {premades.unreachable && <StatsUnreachableNotice />}
      {premades.rows.map((row, i) => {
        const names = row.champions.map((id) => championById(data, id)?.name ?? id);
        const size = row.champions.length === 2 ? "duo" : `${row.champions.length}-stack`;
        return (
          <div key={i} class="premade">
            <span class="premade-icons">
              {row.champions.map((id, j) => (
                <ChampionIcon key={j} data={data} id={id} size={24} tooltip />
              ))}
            </span>
            <span>
              {names.join(" + ")}
              <span class="muted tiny">{` · ${size}`}</span>
            </span>
          </div>
        );
      })}
    </div>
  );
}

export function ScoutPage() {
  const { data, error } = useStaticData();
  const refresh = useRefreshTick();
  const { cards, premades } = useScouting(data, refresh);
  const [fit, fitted] = useFitWindow(scoutWidth, { hideWhileGrowing: true });
  const premadesShown = premades.rows.length > 0 || premades.unreachable;
  let body: ComponentChildren;
  if (!data && error !== null) body = <StaticDataLine error={error} />;
  else if (!data || (cards.length === 0 && !premadesShown)) return null;
  else {
    body = (
      <>
        {cards.map((card) => (
          <ScoutCard key={card.name} card={card} data={data} />
        ))}
        {premadesShown && <PremadeCard premades={premades} data={data} />}
      </>
    );
  }
  return (
    <div
      ref={fit}
      class="overlay-panel scout-panel"
      style={{ visibility: fitted ? "visible" : "hidden" }}
    >
      <div class="overlay-header">
        <span class="brand">BRINDLEWAY</span>
        <span class="muted">Scouting</span>
      </div>
      {body}
    </div>
  );
}
