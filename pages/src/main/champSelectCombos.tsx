// Champion select's setups and combos: the winning keystone, second tree and first items, and
// the ability combos written for the champion.
import { isRecord } from "../shared/basics/records";
import { figure, formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";
import { type StaticData, cdnImageUrl, itemIconUrl } from "../shared/staticData/staticData";
import { fetchCombos } from "../shared/stats/statsApi";
import { isUnreachable, statsUnreachableText } from "../shared/stats/statsRequest";
import type { ChampionDetail, CombosReport } from "../shared/stats/statsTypes";
import { useLoad } from "../shared/ui/useLoad";
import { listOf, textOf } from "./champSelectModel";

type CombosState = "loading" | "none" | "unreachable" | CombosReport;

export function CombosCard(props: {
  championId: number;
  detail: ChampionDetail | null;
  data: StaticData;
}) {
  const { championId, detail, data } = props;
  const { outcome } = useLoad(() => fetchCombos(championId), [championId]);
  const report = outcome?.ok ? outcome.value : null;
  const combos: CombosState =
    outcome === null
      ? "loading"
      : isUnreachable(report)
        ? "unreachable"
        : isRecord(report)
          ? report
          : "none";
  const setups = listOf<Record<string, unknown>>(detail?.setups).filter(isRecord);
  const comboList =
    typeof combos === "object" ? listOf<unknown>(combos.combos).filter(isRecord) : [];
  return (
    <div class="bd-pair combos">
      <section class="card">
        <div class="card-header">
          <h2>Winning setups</h2>
          <span class="muted small">
            Keystone, second tree and first three items, played together
          </span>
        </div>
        {setups.length === 0 ? (
          <p class="muted">No setup has 30 games yet. It fills in as games are collected.</p>
        ) : (
          <ol class="setups">
            {setups.map((setup, i) => (
              <SetupEntry key={i} setup={setup} data={data} />
            ))}
          </ol>
        )}
      </section>
      <section class="card">
        <div class="card-header">
          <h2>Ability combos</h2>
          <span class="muted small">
            AI-written from the champion's abilities · try them in Practice Tool
          </span>
        </div>
        {combos === "loading" ? (
          <p class="muted">
            Writing combos for this champion… (only the first time anyone plays it)
          </p>
        ) : combos === "unreachable" ? (
          <p class="muted">{statsUnreachableText}</p>
        ) : comboList.length === 0 ? (
          <p class="muted">Combos aren't available right now.</p>
        ) : (
          <ul class="ability-combos">
            {comboList.map((combo, i) => (
              <li key={i}>
                <div class="combo-head">
                  <b>{textOf(combo.name)}</b>
                  <span class="combo-seq">
                    {listOf<unknown>(combo.sequence).map((step, j) => (
                      <span class="combo-seq-step" key={j}>
                        {j > 0 && <span class="setup-arrow">›</span>}
                        <ComboStep step={textOf(step)} />
                      </span>
                    ))}
                  </span>
                </div>
                <span class="muted small">{textOf(combo.when)}</span>
              </li>
            ))}
          </ul>
        )}
        {typeof combos === "object" && textOf(combos.tip) !== "" && (
          <p class="bd-note combo-tip">{textOf(combos.tip)}</p>
        )}
      </section>
    </div>
  );
}

function SetupEntry(props: { setup: Record<string, unknown>; data: StaticData }) {
  const { setup, data } = props;
  const keystone = data.runes.get(figure(setup.keystone) ?? 0);
  const sub = data.runeStyles.find((style) => style.id === setup.subStyleId);
  const winRate = figure(setup.winRate) ?? 0;
  return (
    <li>
      <span class="setup-runes">
        {keystone && (
          <img src={cdnImageUrl(keystone.icon)} width={34} height={34} alt={keystone.name} />
        )}
        {sub && (
          <img
            class="setup-sub"
            src={cdnImageUrl(sub.icon)}
            width={20}
            height={20}
            alt={sub.name}
          />
        )}
      </span>
      <span class="setup-items">
        {listOf<unknown>(setup.items).map((id, i) => {
          const item = Object.hasOwn(data.items, String(id)) ? data.items[String(id)] : undefined;
          return (
            <span class="setup-item" key={i}>
              {i > 0 && <span class="setup-arrow">›</span>}
              <img
                src={itemIconUrl(data.version, textOf(id))}
                width={30}
                height={30}
                alt={item?.name ?? ""}
                title={item?.name}
              />
            </span>
          );
        })}
      </span>
      <span class="cs-num">
        <b class={winRate >= 0.5 ? "wr-up" : undefined}>{formatPercentMathRound(winRate)} WR</b>
        <span>{formatCount(figure(setup.games) ?? 0)} games</span>
      </span>
    </li>
  );
}

/** A key cap for Q, W, E and R (with an optional digit), a pill for any other step. */
export function ComboStep(props: { step: string }) {
  const { step } = props;
  if (/^[QWER]\d?$/.test(step)) return <span class="combo-key">{step}</span>;
  return <span class="combo-step">{step === "AA" ? "Auto" : step}</span>;
}
