// Champion select's cards of the pick: the hero of the hovered or locked champion with its
// figures and lane opponent, the matchup lines, and the rune pages to import.
import type { ComponentChildren } from "preact";
import { minBuildGames } from "../advisor/slotOptions";
import type { ChampSelectState } from "../shared/client/clientChampSelect";
import type { RuneOption } from "../shared/client/clientRunes";
import {
  figure,
  formatCount,
  formatPercentMathRound,
  formatSignedNumber,
} from "../shared/ui/numberFormats";
import {
  type ChampionData,
  type StaticData,
  championIconUrl,
  championSplashUrl,
} from "../shared/staticData/staticData";
import { minStatGames, patchLabel } from "../shared/stats/statsApi";
import { statsUnreachableText } from "../shared/stats/statsRequest";
import type { ChampionDetail, InsightMatchup } from "../shared/stats/statsTypes";
import { Switch } from "../shared/ui/blocks";
import {
  capitalized,
  listOf,
  pickWords,
  roleWord,
  statusClass,
  statusText,
  textOf,
} from "./champSelectModel";
import { RunePageView } from "./runePageView";

export function Hero(props: {
  data: StaticData;
  state: ChampSelectState | null;
  champion: ChampionData | undefined;
  opponent: ChampionData | undefined;
  detail: ChampionDetail | null;
  aram: boolean;
  /** The mode's name where it is not Summoner's Rift; null on the Rift. */
  modeName?: string | null;
  /** The mode takes imports: the auto-import switch shows. */
  imports?: boolean;
  /** The picks and bans of Summoner's Rift's statistics show below. */
  riftPicks?: boolean;
  position: string;
  autoImport: boolean;
  setAutoImport: (on: boolean) => void;
  matchup: ComponentChildren;
}) {
  const { data, champion, opponent, detail, aram, position } = props;
  const { modeName, imports = true, riftPicks = true } = props;
  const modeChip = modeName
    ? modeName
    : aram
      ? "ARAM"
      : position
        ? capitalized(roleWord(position))
        : null;
  const words = pickWords(aram);
  return (
    <div class={champion ? "cs-hero" : "cs-hero empty"}>
      {champion && (
        <img
          key={champion.id}
          class="bd-splash"
          src={championSplashUrl(champion.id)}
          alt=""
          onError={(event) => (event.currentTarget.style.display = "none")}
        />
      )}
      <div class="cs-hero-content">
        <div class="cs-hero-top">
          <div class="bd-chips">
            {modeChip && <span>{modeChip}</span>}
            {champion &&
              (props.state?.locked ? (
                <span class="cs-locked">{words.locked}</span>
              ) : (
                <span>Hovering</span>
              ))}
          </div>
          {imports && (
            <label class="cs-auto">
              {words.autoImport}
              <Switch
                checked={props.autoImport}
                onChange={props.setAutoImport}
                label={words.autoImportLabel}
              />
            </label>
          )}
        </div>
        {champion ? (
          <div class="cs-hero-main">
            <img
              class="bd-champ"
              src={championIconUrl(data.version, champion.id)}
              width={72}
              height={72}
              alt=""
            />
            <div>
              <h2 class="bd-title">{champion.name}</h2>
              {detail && <StatsLine detail={detail} aram={aram} />}
            </div>
            {opponent && (
              <div class="cs-matchup">
                <span class="cs-matchup-label">Lane opponent</span>
                <span class="cs-matchup-who">
                  <img
                    src={championIconUrl(data.version, opponent.id)}
                    width={30}
                    height={30}
                    alt=""
                  />
                  {opponent.name}
                </span>
                {props.matchup}
              </div>
            )}
          </div>
        ) : (
          <div class="cs-hero-main">
            <div>
              <h2 class="bd-title">Pick your champion</h2>
              <p class="muted">
                {riftPicks
                  ? "Hover a champion to see its best runes, spells and build. Picks and bans for " +
                    "your role are below."
                  : "Hover a champion to see what Brindleway knows of it in this mode."}
              </p>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

function StatsLine(props: { detail: ChampionDetail; aram: boolean }) {
  const { detail, aram } = props;
  const winRate = figure(detail.winRate) ?? 0;
  const patches = listOf<unknown>(detail.patches).filter((p): p is string => typeof p === "string");
  const label = patchLabel(patches, textOf(detail.patch) || null);
  const games = formatCount(figure(detail.games) ?? 0);
  return (
    <p class="cs-stats">
      <span>
        <b class={winRate >= 0.5 ? "wr-up" : undefined}>{formatPercentMathRound(winRate)}</b> win
      </span>
      {!aram && (
        <>
          <span>
            <b>{formatPercentMathRound(figure(detail.pickRate) ?? 0)}</b> pick
          </span>
          <span>
            <b>{formatPercentMathRound(figure(detail.banRate) ?? 0)}</b> ban
          </span>
        </>
      )}
      <span class="muted">{label ? `${games} games · ${label}` : `${games} games`}</span>
    </p>
  );
}

export function MatchupLine(props: {
  row: { games: number; winRate: number } | undefined;
  record: InsightMatchup | undefined;
  /** The champion's figures could not be had: no verdict on the matchup's games. */
  unreachable?: boolean;
}) {
  const { row } = props;
  return (
    <>
      <p class="muted small">
        {row && row.games >= minStatGames ? (
          <>
            You win{" "}
            <b class={row.winRate >= 0.5 ? "wr-up" : "wr-bad"}>
              {formatPercentMathRound(row.winRate)}
            </b>{" "}
            of {formatCount(row.games)} games
          </>
        ) : props.unreachable ? (
          statsUnreachableText
        ) : (
          "Not enough games for this matchup yet"
        )}
      </p>
      <MatchupRecordNote record={props.record} />
    </>
  );
}

/** The player's own record against the lane opponent. */
export function MatchupRecordNote(props: { record: InsightMatchup | undefined | null }) {
  const { record } = props;
  if (!record) return null;
  const games = figure(record.games) ?? 0;
  const wins = figure(record.wins) ?? 0;
  const parts = [`${figure(record.earlyDeaths) ?? 0} deaths before 10 min`];
  if (typeof record.csDiff10 === "number") {
    parts.push(`${formatSignedNumber(record.csDiff10, 1)} CS at 10`);
  }
  return (
    <p class="cs-note">
      <b class={wins * 2 >= games ? "wr-up" : "wr-bad"}>
        You: {wins}–{games - wins}
      </b>
      {` · ${parts.join(" · ")}`}
    </p>
  );
}

export function RunePagesCard(props: {
  data: StaticData;
  detail: ChampionDetail | null;
  options: RuneOption[];
  status: string;
  imported: RuneOption | null;
  lobbyPicks: boolean;
  onImport: (option: RuneOption) => void;
  unreachable?: boolean;
}) {
  const { detail, options, status, imported, lobbyPicks } = props;
  const buildDue = !!detail && (detail.items ?? []).length > 0 && detail.games >= minBuildGames;
  return (
    <section class="card">
      <div class="card-header">
        <h2>Rune pages</h2>
        {buildDue && (
          <span class="muted small">Import also adds a Brindleway item set to the shop</span>
        )}
      </div>
      {lobbyPicks && (
        <p class="cs-status">
          This mode uses the runes and spells set on your lobby pick, so there's nothing to import
          here.
        </p>
      )}
      {status !== "" && <p class={statusClass(status)}>{statusText(status, imported)}</p>}
      {options.length === 0 ? (
        <p class="muted">
          {props.unreachable ? statsUnreachableText : "No rune data for this champion yet."}
        </p>
      ) : (
        <ul class="pages cs-pages">
          {options.map((option, i) => (
            <li key={i} class={entryClass(i === 0, option === imported)}>
              {i === 0 && <span class="cs-best">Best</span>}
              {option === imported && <span class="cs-in-client">In client</span>}
              <RunePageView page={option} data={props.data} />
              {!lobbyPicks && (
                <button type="button" onClick={() => props.onImport(option)}>
                  Import
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The first option is the best; the one last imported is marked as the client's page. */
function entryClass(best: boolean, imported: boolean): string | undefined {
  const names = [best && "best", imported && "imported"].filter(Boolean);
  return names.length > 0 ? names.join(" ") : undefined;
}
