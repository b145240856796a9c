// The rows and cards of the build panel: the enemy alerts, the gold and drake count, the skill
// row, the enemies to build against, the build tabs, the champion, what to buy and the item
// options.
import { formatCount, formatKiloGold, formatPercent1 } from "../shared/ui/numberFormats";
import { setBuildTab, setFocusEnemy } from "../shared/settings/sharedSettings";
import { isUnknownChampion, unknownChampionIcon } from "../shared/game/champions";
import { championIconUrl, itemIconUrl } from "../shared/staticData/staticData";
import {
  noStatisticsText,
  purchaseLine,
  sourceLine,
  starterNames,
  unreachableOptionsText,
} from "./buildPanelModel";
import type { BuildPanelData } from "./panelData";
import type { PurchasePlan } from "./purchasePlan";
import type { SkillAdvice, StarterPlan } from "./skillOrder";
import type { SlotOption } from "./slotOptions";
import type { SpikeAlert } from "./spikeWatch";

export function Alerts(props: { spikes: SpikeAlert[]; more: number; version: string }) {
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

export function GameRow({ panel }: { panel: BuildPanelData }) {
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

export function SkillRow({ skills }: { skills: SkillAdvice }) {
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

export function VsRow({ panel, version }: { panel: BuildPanelData; version: string }) {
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
              src={
                isUnknownChampion(champion)
                  ? unknownChampionIcon
                  : championIconUrl(version, champion.id)
              }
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

export function Tabs({ panel }: { panel: BuildPanelData }) {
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

export function ChampionRow({ panel, version }: { panel: BuildPanelData; version: string }) {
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

export function StartCard({ plan, version }: { plan: StarterPlan; version: string }) {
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

export function NextCard({ plan, version }: { plan: PurchasePlan; version: string }) {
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

export function Options(props: {
  panel: BuildPanelData;
  version: string;
  limit: number | null;
  isNew: boolean;
}) {
  const { panel, version } = props;
  if (panel.options.length === 0) {
    return (
      <p class="bp-empty muted small">
        {panel.mode && !panel.mode.statistics
          ? noStatisticsText(panel.mode.name)
          : panel.source === "none" && panel.statsUnreachable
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
