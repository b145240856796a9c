// A player's unfolded details on the scoreboard: damage, damage taken, gold, vision, crowd
// control and kill participation, each with the player's rank among everyone in the game.
import type { ComponentChildren } from "preact";
import { figureOrZero, formatCount, formatPlain } from "../shared/ui/numberFormats";
import type { BoardPlayer } from "../shared/stats/matchTypes";
import { meterWidth } from "./matchReviewModel";
import { largest, rankAmong } from "./scoreboardsModel";

export function SmallIcon(props: { src: string; title?: string; size?: number }) {
  const size = props.size ?? 20;
  const { src, title } = props;
  return <img src={src} width={size} height={size} alt={title ?? ""} title={title} />;
}

export function DetailTile(props: {
  label: string;
  value: ComponentChildren;
  sub?: ComponentChildren;
  meter?: number;
  rank?: number;
  /** Players on the board the rank is among. */
  of?: number;
  children?: ComponentChildren;
}) {
  const { rank, meter } = props;
  return (
    <div class="dt">
      <div class="dt-head">
        <span class="dt-label">{props.label}</span>
        {rank !== undefined && (
          <span class={rank === 1 ? "dt-rank top" : "dt-rank"}>
            {rank === 1 ? "Best in game" : `#${rank} of ${props.of ?? 10}`}
          </span>
        )}
      </div>
      <div class="dt-value">{props.value}</div>
      {meter !== undefined && (
        <div class="dt-meter">
          <span style={{ width: `${meterWidth(meter)}%` }} />
        </div>
      )}
      {props.sub != null && <div class="dt-sub">{props.sub}</div>}
      {props.children}
    </div>
  );
}

const damageTypes = [
  { key: "physical", name: "Physical", field: "physicalDamage" },
  { key: "magic", name: "Magic", field: "magicDamage" },
  { key: "true", name: "True", field: "trueDamage" },
] as const;

function DamageSplit(props: { p: BoardPlayer }) {
  const amounts = damageTypes.map((t) => Math.max(0, figureOrZero(props.p.details?.[t.field])));
  const total = amounts.reduce((a, b) => a + b, 0) || 1;
  return (
    <>
      <div class="dmg-split" aria-label="Damage types">
        {damageTypes.map((t, i) =>
          amounts[i] > 0 ? (
            <span key={t.key} class={t.key} style={{ flexGrow: amounts[i] }} />
          ) : null,
        )}
      </div>
      <div class="dmg-legend">
        {damageTypes.map((t, i) => (
          <span key={t.key}>
            <i class={t.key} />
            {t.name} {Math.round((100 * amounts[i]) / total)}%
          </span>
        ))}
      </div>
    </>
  );
}

const multiKillNames = [
  ["penta", "Penta"],
  ["quadra", "Quadra"],
  ["triple", "Triple"],
  ["double", "Double"],
] as const;

export function PlayerDetails(props: { p: BoardPlayer; all: BoardPlayer[]; minutes: number }) {
  const { p, all, minutes } = props;
  const d = p.details ?? ({} as BoardPlayer["details"]);
  /** Rank and meter of a figure among all players of the game. */
  const standing = (value: (x: BoardPlayer) => number) => {
    const values = all.map((x) => figureOrZero(value(x)));
    const mine = figureOrZero(value(p));
    return {
      rank: rankAmong(mine, values),
      meter: mine / largest(values),
      of: all.length,
    };
  };
  const kp = Math.round(100 * figureOrZero(p.killParticipation));
  const healingOnTeammates = figureOrZero(d.healingOnTeammates);
  const multis = multiKillNames.filter(([key]) => figureOrZero(d.multiKills?.[key]) > 0);
  return (
    <div class="player-details">
      <DetailTile
        label="Damage to champions"
        value={formatCount(p.damage)}
        sub={`${formatCount(figureOrZero(p.damage) / minutes)} per minute`}
        {...standing((x) => x.damage)}
      >
        <DamageSplit p={p} />
      </DetailTile>
      <DetailTile
        label="Damage taken"
        value={formatCount(p.damageTaken)}
        sub={
          `${formatCount(d.healing)} healed` +
          (healingOnTeammates !== 0 ? ` · ${formatCount(healingOnTeammates)} on allies` : "")
        }
        {...standing((x) => x.damageTaken)}
      />
      <DetailTile
        label="Gold earned"
        value={formatCount(p.gold)}
        sub={`${formatCount(figureOrZero(p.gold) / minutes)}/min · ${formatCount(d.goldSpent)} spent`}
        {...standing((x) => x.gold)}
      />
      <DetailTile
        label="Vision score"
        value={formatPlain(p.visionScore)}
        {...standing((x) => x.visionScore)}
      >
        <div class="dt-chips">
          <span>
            <b>{formatPlain(d.wardsPlaced)}</b> placed
          </span>
          <span>
            <b>{formatPlain(d.wardsKilled)}</b> killed
          </span>
          <span>
            <b>{formatPlain(d.controlWards)}</b> control
          </span>
        </div>
      </DetailTile>
      <DetailTile
        label="Crowd control"
        value={`${formatPlain(d.ccSeconds)}s`}
        sub={`${formatCount(d.buildingDamage)} damage to buildings`}
        {...standing((x) => x.details?.ccSeconds)}
      />
      <DetailTile label="Kill participation" value={`${kp}%`} meter={kp / 100}>
        <div class="dt-chips">
          {multis.length === 0 ? (
            <span>No multi-kills</span>
          ) : (
            multis.map(([key, name]) => (
              <span key={key} class="multi">
                {formatPlain(d.multiKills[key])}× {name}
              </span>
            ))
          )}
        </div>
      </DetailTile>
    </div>
  );
}
