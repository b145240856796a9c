// The build panel: what to buy next, the enemy alerts, the gold and drake count, the skill row,
// the enemies to build against, the build tabs, the item options and the build-slot progress.
// Shown in the overlay window and, without its glass frame and drag handle, in the main window.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { BuildPanelData } from "./panelData";
import type { PurchasePlan } from "./purchasePlan";
import { buildSlotCount, type SlotOption } from "./slotOptions";
import type { SkillAdvice, StarterPlan } from "./skillOrder";
import type { SpikeAlert } from "./spikeWatch";
import { appCommands, callApp } from "../shared/commands";
import { formatCount, formatKiloGold, formatPercent1 } from "../shared/numberFormats";
import { setBuildTab, setFocusEnemy } from "../shared/sharedSettings";
import { championIconUrl, itemIconUrl, type StaticData } from "../shared/staticData";
import { statsUnreachableText } from "../shared/statsApi";
import {
  foldMore,
  foldPanel,
  isFolded,
  unfolded,
  type FoldStep,
  type PanelFold,
  type PanelMeasure,
} from "./panelFold";

/** How long a newly promoted top option is announced. */
export const newPickMs = 8000;

const buildNames: Record<string, string> = {
  general: "Meta build",
  vs: "Matchup build",
  otp: "One-trick build",
};

/** The name of a tab's build. */
export function buildPanelSourceText(tab: string): string {
  // A stored tab such as "__proto__" is a name every object has, not a tab.
  return Object.hasOwn(buildNames, tab) ? buildNames[tab] : buildNames.general;
}

/** The name of a newly promoted top option, for 8 seconds after the change; else null. */
export function useNewPick(panel: BuildPanelData | null): string | null {
  const top = panel?.options[0];
  const topId = top?.id ?? null;
  const seen = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [announced, setAnnounced] = useState<string | null>(null);
  useEffect(() => {
    if (panel === null) {
      seen.current = null;
      return;
    }
    if (topId === null) return;
    if (seen.current !== null && seen.current !== topId) {
      setAnnounced(top!.name);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setAnnounced(null), newPickMs);
    }
    seen.current = topId;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- keyed by the top option's id: each poll brings a new panel
  }, [panel === null, topId]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return announced;
}

export interface BuildPanelProps {
  panel: BuildPanelData;
  data: StaticData;
  newPick: string | null;
  embedded?: boolean;
  /** The tallest the panel may be, in CSS pixels; what does not fit folds away (see panelFold). */
  maxHeight?: number;
}

/** The height of an element, 0 when it is not there. */
function heightOf(element: Element | null | undefined): number {
  return element ? element.getBoundingClientRect().height : 0;
}

/** What the unfolded panel's parts measure: each part's height with the gap before it. */
function measurePanel(panel: HTMLElement): PanelMeasure {
  const gap = parseFloat(getComputedStyle(panel).rowGap) || 0;
  const part = (name: string) => {
    const element = panel.querySelector(`:scope > [data-fold="${name}"]`);
    return element ? heightOf(element) + gap : 0;
  };
  const alerts = panel.querySelector(":scope > .bp-spikes");
  const firstAlert = heightOf(alerts?.firstElementChild);
  const rows = [...panel.querySelectorAll(".bp-options > li")];
  return {
    height: heightOf(panel),
    savings: {
      alertsToOne: alerts ? heightOf(alerts) - firstAlert : 0,
      notice: part("notice"),
      tags: part("tags"),
      game: part("game"),
      skills: part("skills"),
      champion: part("champion"),
      vs: part("vs"),
      alerts: alerts ? firstAlert + gap : 0,
      card: part("card"),
    },
    rows: rows.map((row, i) =>
      i === 0 ? 0 : row.getBoundingClientRect().bottom - rows[i - 1].getBoundingClientRect().bottom,
    ),
  };
}

/**
 * How far the panel folds to stay within `maxHeight`: each new content is laid out whole once
 * and measured before it is painted, then folded; a fold that still overflows (a line that wraps
 * once another has gone) folds one step further, so the panel never ends taller than its room
 * while it has anything left to give up.
 */
function usePanelFold(maxHeight: number | undefined, optionCount: number, content: unknown[]) {
  const ref = useRef<HTMLDivElement>(null);
  const [fold, setFold] = useState<PanelFold>(unfolded);
  // The content the fold was measured for: a new one is drawn whole first.
  const measured = useRef<unknown[] | null>(null);
  const key = [maxHeight, optionCount, ...content];
  const fresh =
    measured.current === null ||
    measured.current.length !== key.length ||
    key.some((value, i) => value !== measured.current![i]);
  // After every render; each pass folds further or stops, so it cannot loop.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- runs after every render on purpose
  useLayoutEffect(() => {
    const panel = ref.current;
    if (maxHeight === undefined || !panel) return;
    if (fresh) {
      measured.current = key;
      setFold(foldPanel(measurePanel(panel), maxHeight));
      return;
    }
    if (heightOf(panel) <= maxHeight) return;
    const further = foldMore(fold, optionCount);
    if (further) setFold(further);
  });
  return [ref, maxHeight === undefined || fresh ? unfolded : fold] as const;
}

export function BuildPanel(props: BuildPanelProps) {
  const { panel, data, newPick, embedded = false } = props;
  const version = data.version;
  const [ref, fold] = usePanelFold(props.maxHeight, panel.options.length, [panel, newPick]);
  const shows = (step: FoldStep) => !isFolded(fold, step);
  const card = panel.starters ? (
    <StartCard plan={panel.starters} version={version} />
  ) : (
    panel.next && <NextCard plan={panel.next} version={version} />
  );
  return (
    <div ref={ref} class={embedded ? "bp bp-embedded" : "overlay-panel bp"}>
      <Header embedded={embedded} />
      {newPick !== null && shows("notice") && (
        <div class="bp-new" role="status" data-fold="notice">
          <span class="bp-new-badge">NEW</span>
          <span>
            Next up: <b>{newPick}</b>
          </span>
        </div>
      )}
      {panel.spikes.length > 0 && shows("alerts") && (
        <Alerts
          spikes={shows("alertsToOne") ? panel.spikes : panel.spikes.slice(0, 1)}
          more={shows("alertsToOne") ? 0 : panel.spikes.length - 1}
          version={version}
        />
      )}
      {shows("game") && <GameRow panel={panel} />}
      {panel.skills && shows("skills") && <SkillRow skills={panel.skills} />}
      {shows("vs") && <VsRow panel={panel} version={version} />}
      <Tabs panel={panel} />
      {shows("champion") && <ChampionRow panel={panel} version={version} />}
      {shows("card") && card}
      {panel.options.length > 0 && (
        <div class="bp-section">{panel.next ? "Building toward" : "Best items"}</div>
      )}
      <Options
        panel={panel}
        version={version}
        limit={fold.options}
        isNew={newPick !== null && !shows("notice")}
      />
      {panel.tags.length > 0 && shows("tags") && (
        <div class="bp-tags" data-fold="tags">
          {panel.tags.map((tag) => (
            <span key={tag.label} class={`bp-tag ${tag.kind}`}>
              {tag.label}
            </span>
          ))}
        </div>
      )}
      <Footer slot={panel.slot} />
    </div>
  );
}

function startDrag(event: MouseEvent) {
  if (event.button !== 0) return;
  callApp(appCommands.dragOverlay).catch(() => undefined);
}

function Header({ embedded }: { embedded: boolean }) {
  const drag = embedded ? {} : { title: "Drag to move", onMouseDown: startDrag };
  return (
    <div class={embedded ? "bp-header" : "bp-header bp-drag"} {...drag}>
      <span class="brand">
        {!embedded && (
          <>
            <span class="bp-grip" aria-hidden="true">
              ⠿
            </span>{" "}
          </>
        )}
        BRINDLEWAY
      </span>
      <span class="bp-live">● LIVE</span>
    </div>
  );
}

function Alerts(props: { spikes: SpikeAlert[]; more: number; version: string }) {
  const { spikes, more, version } = props;
  return (
    <ul class="bp-spikes" role="status">
      {spikes.map((spike) => (
        <li key={spike.key} class={spike.laneOpponent ? "bp-spike lane" : "bp-spike"}>
          <img src={championIconUrl(version, spike.championId)} width={22} height={22} alt="" />
          {spike.kind === "item" && spike.itemId && (
            <img src={itemIconUrl(version, spike.itemId)} width={22} height={22} alt="" />
          )}
          <span class="bp-spike-text">{spike.text}</span>
          {spike.laneOpponent && <span class="bp-spike-tag">LANE</span>}
          {more > 0 && (
            <span class="bp-spike-more" title={more === 1 ? "1 more alert" : `${more} more alerts`}>
              +{more}
            </span>
          )}
        </li>
      ))}
    </ul>
  );
}

function GameRow({ panel }: { panel: BuildPanelData }) {
  const { ally, enemy } = panel.teamGold;
  const lead = ally - enemy;
  const drakes = panel.objectives?.drakes;
  return (
    <div class="bp-game" data-fold="game">
      <div class="bp-gold">
        <span class={lead >= 0 ? "bp-gold-lead up" : "bp-gold-lead down"}>
          {lead >= 0 ? `+${formatKiloGold(lead)}` : `\u2212${formatKiloGold(-lead)}`}
        </span>
        <span
          class="bp-gold-bar"
          title={`Item gold: your team ${formatKiloGold(ally)}, enemy ${formatKiloGold(enemy)}`}
        >
          <span class="ally" style={{ flexGrow: ally || 1 }} />
          <span class="enemy" style={{ flexGrow: enemy || 1 }} />
        </span>
        {drakes && (drakes.ally > 0 || drakes.enemy > 0) && (
          <span class="bp-drakes" title="Drakes taken">
            <b class="ally">{drakes.ally}</b>-<b class="enemy">{drakes.enemy}</b> drakes
          </span>
        )}
      </div>
    </div>
  );
}

function SkillRow({ skills }: { skills: SkillAdvice }) {
  const rate = formatPercent1(skills.winRate);
  const order = `Most played order · ${rate} WR in ${formatCount(skills.games)} games`;
  return (
    <div class={skills.next ? "bp-skills has-next" : "bp-skills"} data-fold="skills">
      <span class="bp-skills-label">Max</span>
      <span class="bp-skill-order" title={order}>
        {skills.maxOrder.map((letter, i) => (
          <span key={letter} class="bp-skill-step">
            {i > 0 && <span class="bp-skill-arrow">›</span>}
            <span class="bp-key">{letter}</span>
          </span>
        ))}
      </span>
      {skills.next ? (
        <span class="bp-level-up" role="status">
          Level up <span class="bp-key next">{skills.next}</span>
        </span>
      ) : (
        <span class="bp-skills-start">Start {[...(skills.start ?? "")].join(" ")}</span>
      )}
    </div>
  );
}

function VsRow({ panel, version }: { panel: BuildPanelData; version: string }) {
  return (
    <div class="bp-vs" data-fold="vs">
      <span class="bp-vs-label">VS</span>
      {panel.enemies.map((champion) => {
        const selected = panel.tab === "vs" && panel.vs?.id === champion.id;
        const choose = () => {
          setFocusEnemy(selected ? "" : champion.id);
          setBuildTab(selected ? "general" : "vs");
        };
        return (
          <button
            key={champion.id}
            type="button"
            class={selected ? "bp-enemy selected" : "bp-enemy"}
            title={`Build vs ${champion.name}`}
            aria-pressed={selected}
            onClick={choose}
          >
            <img
              src={championIconUrl(version, champion.id)}
              width={34}
              height={34}
              alt={champion.name}
            />
          </button>
        );
      })}
    </div>
  );
}

function Tabs({ panel }: { panel: BuildPanelData }) {
  const tabs: [string, string][] = [
    ["general", "Meta"],
    ["vs", panel.vs ? `vs ${panel.vs.name}` : "Matchup"],
    ["otp", "One-trick"],
  ];
  return (
    <div class="bp-tabs" role="tablist">
      {tabs.map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={panel.tab === id}
          class={panel.tab === id ? "active" : undefined}
          onClick={() => setBuildTab(id)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

/** The line under the champion's name: where the numbers come from. */
export function sourceLine(panel: BuildPanelData): string {
  const build = buildPanelSourceText(panel.tab);
  const line =
    panel.source === "slot"
      ? `${build} · Slot ${panel.slot}`
      : panel.source === "final"
        ? `${build} · from final builds (slot data still collecting)`
        : panel.statsUnreachable
          ? statsUnreachableText
          : "Not enough games for a build yet (needs 30)";
  const mains = panel.tab === "otp" && panel.mains ? ` · ${formatCount(panel.mains)} mains` : "";
  return line + mains;
}

function ChampionRow({ panel, version }: { panel: BuildPanelData; version: string }) {
  return (
    <div class="bp-champ" data-fold="champion">
      <img src={championIconUrl(version, panel.champion.id)} width={32} height={32} alt="" />
      <div class="bp-champ-text">
        <div class="bp-champ-name">{panel.champion.name}</div>
        <div class="bp-champ-line">{sourceLine(panel)}</div>
      </div>
    </div>
  );
}

/** The starting items' names: each once, with its count when bought more than once. */
export function starterNames(items: StarterPlan["items"]): string {
  const counts = new Map<string, number>();
  for (const item of items) counts.set(item.name, (counts.get(item.name) ?? 0) + 1);
  return [...counts].map(([name, n]) => (n > 1 ? `${n}× ${name}` : name)).join(" + ");
}

function StartCard({ plan, version }: { plan: StarterPlan; version: string }) {
  const fromGames = plan.source === "games" && plan.winRate != null;
  return (
    <div class="bp-next start" data-fold="card">
      <span class="bp-start-icons">
        {plan.items.map((item, i) => (
          <img
            key={i}
            src={itemIconUrl(version, item.id)}
            width={34}
            height={34}
            title={item.name}
            alt=""
          />
        ))}
      </span>
      <div class="bp-next-text">
        <div class="bp-next-label">Start with</div>
        <div class="bp-next-name">{starterNames(plan.items)}</div>
        <div class="bp-next-line">
          {fromGames
            ? `${formatPercent1(plan.winRate!)} WR · ${formatCount(plan.games ?? 0)} games`
            : "Standard start for your role"}
        </div>
      </div>
    </div>
  );
}

/** The cost line of the next purchase. */
export function purchaseLine(plan: PurchasePlan): string {
  const shown = plan.buy ?? plan.saveFor;
  if (!shown) return "";
  const toGo = plan.action === "save" ? ` · ${formatCount(plan.short)}g to go` : "";
  const toward = shown.id !== plan.target.id ? ` · toward ${plan.target.name}` : "";
  return `${formatCount(shown.cost)}g${toGo}${toward}`;
}

function NextCard({ plan, version }: { plan: PurchasePlan; version: string }) {
  const shown = plan.buy ?? plan.saveFor;
  if (!shown) return null;
  const save = plan.action === "save";
  return (
    <div class={save ? "bp-next save" : "bp-next"} data-fold="card">
      <img src={itemIconUrl(version, shown.id)} width={40} height={40} alt="" />
      <div class="bp-next-text">
        <div class="bp-next-label">{save ? "Save for" : "Buy now"}</div>
        <div class="bp-next-name">{shown.name}</div>
        <div class="bp-next-line">{purchaseLine(plan)}</div>
      </div>
    </div>
  );
}

function Options(props: {
  panel: BuildPanelData;
  version: string;
  limit: number | null;
  isNew: boolean;
}) {
  const { panel, version } = props;
  if (panel.options.length === 0) {
    return (
      <p class="bp-empty muted small">
        {panel.source === "none" && panel.statsUnreachable
          ? unreachableOptionsText
          : panel.tab === "otp"
            ? "No one-trick games recorded for this champion yet."
            : "Not enough games recorded for this slot yet."}
      </p>
    );
  }
  return (
    <ul class="bp-options">
      {panel.options.slice(0, props.limit ?? undefined).map((option, i) => (
        <OptionRow
          key={option.id}
          option={option}
          first={i === 0}
          isNew={i === 0 && props.isNew}
          version={version}
        />
      ))}
    </ul>
  );
}

/** The empty options while the statistics service fails: the panel asks again every second. */
export const unreachableOptionsText = "Item options show once it answers; Brindleway keeps trying.";

function OptionRow(props: { option: SlotOption; first: boolean; isNew: boolean; version: string }) {
  const { option, first } = props;
  const badge = props.isNew ? "NEW" : option.inProgress ? "IN PROGRESS" : "BEST";
  const title = option.reasons.length > 0 ? option.reasons.join(" · ") : undefined;
  const fill = Math.min(100, Math.max(0, option.score));
  // An item with no games behind it (one the player has started, say) has no figures and no
  // score: zeros there would read as a verdict.
  const counted = option.games > 0;
  return (
    <li class={first ? "best" : undefined} title={title}>
      <img src={itemIconUrl(props.version, option.id)} width={34} height={34} alt="" />
      <div class="bp-option-text">
        <div class="bp-option-name">{option.name}</div>
        <div class="bp-option-figures">
          {counted ? (
            <>
              <span class="bp-wr">{formatPercent1(option.winRate)} WR</span>{" "}
              <span>{formatPercent1(option.pickRate)} PR</span>
            </>
          ) : (
            <span>no games recorded</span>
          )}
        </div>
      </div>
      <div class="bp-score">
        {first && (
          <span
            class={
              props.isNew ? "bp-badge new" : option.inProgress ? "bp-badge started" : "bp-badge"
            }
          >
            {badge}
          </span>
        )}
        {counted && (
          <>
            <span class="bp-score-value">{option.score.toFixed(1)}</span>
            <span class="bp-score-bar">
              <span style={{ width: `${fill}%` }} />
            </span>
          </>
        )}
      </div>
    </li>
  );
}

function Footer({ slot }: { slot: number }) {
  const segments = Array.from({ length: buildSlotCount }, (_, i) => i + 1);
  return (
    <div class="bp-footer">
      <div class="bp-slots" role="img" aria-label={`Build slot ${slot} of ${buildSlotCount}`}>
        {segments.map((n) => (
          <span key={n} class={n < slot ? "done" : n === slot ? "current" : undefined} />
        ))}
      </div>
      <span class="muted">
        {slot}/{buildSlotCount}
      </span>
    </div>
  );
}
