// The build panel's texts: the name of each tab's build, where the numbers come from, the
// starting items and the cost line of the next purchase.
import { formatCount } from "../shared/ui/numberFormats";
import { statsUnreachableText } from "../shared/stats/statsRequest";
import type { BuildPanelData } from "./panelData";
import type { PurchasePlan } from "./purchasePlan";
import type { StarterPlan } from "./skillOrder";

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

/** What the panel says in a mode whose items and rules are not the Rift's. */
export const noAdviceText = (mode: string) =>
  `No build advice in ${mode}: its items and rules are its own.`;

/** What the panel says where the mode has no build statistics of its own. */
export const noStatisticsText = (mode: string) =>
  `No build statistics for ${mode} games: nothing is taken from ranked games.`;

/** The line under the champion's name: where the numbers come from. */
export function sourceLine(panel: BuildPanelData): string {
  if (panel.mode && !panel.mode.statistics) return noStatisticsText(panel.mode.name);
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

/** The starting items' names: each once, with its count when bought more than once. */
export function starterNames(items: StarterPlan["items"]): string {
  const counts = new Map<string, number>();
  for (const item of items) counts.set(item.name, (counts.get(item.name) ?? 0) + 1);
  return [...counts].map(([name, n]) => (n > 1 ? `${n}× ${name}` : name)).join(" + ");
}

/** The cost line of the next purchase. */
export function purchaseLine(plan: PurchasePlan): string {
  const shown = plan.buy ?? plan.saveFor;
  if (!shown) return "";
  const toGo = plan.action === "save" ? ` · ${formatCount(plan.short)}g to go` : "";
  const toward = shown.id !== plan.target.id ? ` · toward ${plan.target.name}` : "";
  return `${formatCount(shown.cost)}g${toGo}${toward}`;
}

/** The empty options while the statistics service fails: the panel asks again every second. */
export const unreachableOptionsText = "Item options show once it answers; Brindleway keeps trying.";
