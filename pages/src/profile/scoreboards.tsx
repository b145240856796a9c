// Both teams' scoreboards of a finished game, each player's row unfolding into details that
// rank the player among everyone in the game; a player's name opens their profile.
import {
  figure,
  formatCount,
  formatCountOf,
  formatPlain,
  formatThousands,
  kdaText,
} from "../shared/numberFormats";
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import {
  cdnImageUrl,
  championIconUrl,
  itemIconUrl,
  spellIconUrl,
  type StaticData,
} from "../shared/staticData";
import { textOf } from "../shared/records";
import { joinRiotId, sameRiotId } from "../shared/riotId";
import type { BoardPlayer, BoardTeam, MatchBoard } from "../shared/statsTypes";
import { meterWidth } from "./matchReviewModel";
import { PlayerProfile, type PlayerRef } from "./playerProfile";

/** A figure of the board; one that is missing, not finite or beyond belief counts as 0. */
const num = (value: unknown): number => figure(value) ?? 0;

/** A board holds at most this many teams (Arena's eight) and players a team, and draws no
 * more of a longer list. */
export const maxBoardTeams = 8;
export const maxTeamPlayers = 10;
const maxBans = 10;
const maxItems = 7;

export const scoreboardRoles: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jgl",
  MIDDLE: "Mid",
  BOTTOM: "Bot",
  UTILITY: "Sup",
};

/** 1 plus the number of values strictly greater: equal values share the better rank. */
export function rankAmong(value: number, values: readonly number[]): number {
  return 1 + values.filter((v) => v > value).length;
}

const grouped = (n: number) => formatCount(n);
const isMe = (p: BoardPlayer, me: string) => {
  const id = joinRiotId(p.name, p.tag);
  return id !== null && sameRiotId(id, me);
};

const isObject = (value: unknown): boolean => typeof value === "object" && value !== null;
const boardTeams = (board: MatchBoard): BoardTeam[] =>
  Array.isArray(board.teams) ? board.teams.slice(0, maxBoardTeams).filter(isObject) : [];
const teamPlayers = (team: BoardTeam): BoardPlayer[] =>
  Array.isArray(team.players) ? team.players.slice(0, maxTeamPlayers).filter(isObject) : [];
/** The largest of the figures, and at least 1. */
const largest = (values: readonly number[]): number =>
  values.reduce((most, v) => Math.max(most, v), 1);

/** The game's minutes: at least 1. */
export const boardMinutes = (board: MatchBoard): number => Math.max(1, num(board.durationMin));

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
  const amounts = damageTypes.map((t) => Math.max(0, num(props.p.details?.[t.field])));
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
    const values = all.map((x) => num(value(x)));
    const mine = num(value(p));
    return {
      rank: rankAmong(mine, values),
      meter: mine / largest(values),
      of: all.length,
    };
  };
  const kp = Math.round(100 * num(p.killParticipation));
  const healingOnTeammates = num(d.healingOnTeammates);
  const multis = multiKillNames.filter(([key]) => num(d.multiKills?.[key]) > 0);
  return (
    <div class="player-details">
      <DetailTile
        label="Damage to champions"
        value={grouped(p.damage)}
        sub={`${grouped(num(p.damage) / minutes)} per minute`}
        {...standing((x) => x.damage)}
      >
        <DamageSplit p={p} />
      </DetailTile>
      <DetailTile
        label="Damage taken"
        value={grouped(p.damageTaken)}
        sub={
          `${grouped(d.healing)} healed` +
          (healingOnTeammates !== 0 ? ` · ${grouped(healingOnTeammates)} on allies` : "")
        }
        {...standing((x) => x.damageTaken)}
      />
      <DetailTile
        label="Gold earned"
        value={grouped(p.gold)}
        sub={`${grouped(num(p.gold) / minutes)}/min · ${grouped(d.goldSpent)} spent`}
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
        sub={`${grouped(d.buildingDamage)} damage to buildings`}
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

function Loadout(props: { p: BoardPlayer; data: StaticData }) {
  const { p, data } = props;
  const keystone = num(p.keystone) ? data.runes.get(p.keystone) : undefined;
  const style = num(p.subStyle) ? data.runeStyles.find((s) => s.id === p.subStyle) : undefined;
  return (
    <span class="loadout">
      {(Array.isArray(p.spells) ? p.spells.slice(0, 2) : []).map((id, i) => {
        const spell = data.spells.get(id);
        if (!spell) return null;
        const src = spellIconUrl(data.version, spell.id);
        return <SmallIcon key={i} src={src} title={spell.name} size={14} />;
      })}
      {keystone && <SmallIcon src={cdnImageUrl(keystone.icon)} title={keystone.name} size={14} />}
      {style && <SmallIcon src={cdnImageUrl(style.icon)} title={style.name} size={14} />}
    </span>
  );
}

function PlayerRow(props: {
  p: BoardPlayer;
  me: boolean;
  expanded: boolean;
  toggle: () => void;
  minutes: number;
  damageScale: number;
  data: StaticData;
  onView: (player: PlayerRef) => void;
}) {
  const { p, data, minutes, damageScale } = props;
  const champion = data.championsByKey.get(p.championId);
  const name = textOf(p.name);
  const tag = textOf(p.tag);
  const linked = name !== "" && tag !== "";
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      props.toggle();
    }
  };
  const classes = ["player-row", props.me && "me", props.expanded && "expanded"].filter(Boolean);
  return (
    <tr
      class={classes.join(" ")}
      tabIndex={0}
      aria-expanded={props.expanded}
      title="Click for more stats"
      onClick={props.toggle}
      onKeyDown={onKey}
    >
      <td class="left">
        <div class="player-cell">
          <span class="champ-icon">
            {champion && (
              <SmallIcon
                src={championIconUrl(data.version, champion.id)}
                title={champion.name}
                size={30}
              />
            )}
            <span class="champ-level">{formatPlain(p.level)}</span>
          </span>
          <Loadout p={p} data={data} />
          <span class="player-name">
            {linked ? (
              <button
                type="button"
                class="plain name-link"
                title="View their profile"
                onClick={(event) => {
                  event.stopPropagation();
                  props.onView({ name, tag, championId: num(p.championId) || undefined });
                }}
                onKeyDown={(event) => event.stopPropagation()}
              >
                {name}
              </button>
            ) : (
              <span>{name !== "" ? name : (champion?.name ?? "")}</span>
            )}
            <span class="muted tiny-inline">
              {scoreboardRoles[textOf(p.position)] ?? ""} {tag !== "" ? `#${tag}` : ""}
            </span>
          </span>
        </div>
      </td>
      <td>
        {formatPlain(p.kills)}/{formatPlain(p.deaths)}/{formatPlain(p.assists)}
        <div class="muted tiny-inline">{kdaText(p.kills, p.deaths, p.assists)} KDA</div>
      </td>
      <td class="left">
        <div class="dmg">
          <span class="dmg-value">{formatThousands(num(p.damage))}</span>
          <span class="dmg-track">
            <span class="dmg-bar" style={{ width: `${(100 * num(p.damage)) / damageScale}%` }} />
          </span>
        </div>
      </td>
      <td>{formatThousands(p.gold)}</td>
      <td>
        {formatPlain(p.cs)}
        <div class="muted tiny-inline">{(num(p.cs) / minutes).toFixed(1)}/m</div>
      </td>
      <td>{formatPlain(p.visionScore)}</td>
      <td class="left">
        <div class="item-row">
          {(Array.isArray(p.items) ? p.items.slice(0, maxItems) : []).map((id, i) =>
            Number.isSafeInteger(id) && id > 0 ? (
              <SmallIcon
                key={i}
                src={itemIconUrl(data.version, id)}
                title={data.items[String(id)]?.name}
                size={22}
              />
            ) : (
              <span key={i} class="item-empty" />
            ),
          )}
        </div>
      </td>
    </tr>
  );
}

const columns: Array<[string, boolean]> = [
  ["Player", true],
  ["KDA", false],
  ["Damage", true],
  ["Gold", false],
  ["CS", false],
  ["Vision", false],
  ["Items", true],
];

/** The team's objectives, each count with its noun; inhibitors only when there are some. */
export function objectivesText(o: Partial<BoardTeam["objectives"]>): string {
  const inhibs = num(o.inhibitors);
  return (
    `${formatCountOf(num(o.towers), "tower")} · ${formatCountOf(num(o.dragons), "dragon")} · ` +
    `${formatCountOf(num(o.barons), "Baron")} · ${formatCountOf(num(o.grubs), "grub")}` +
    (inhibs !== 0 ? ` · ${formatCountOf(inhibs, "inhib")}` : "")
  );
}

export function TeamScoreboard(props: {
  team: BoardTeam;
  board: MatchBoard;
  me: string;
  data: StaticData;
  onView: (player: PlayerRef) => void;
}) {
  const { team, board, data } = props;
  // Rows are told apart by their place on the board: names may be empty or repeat.
  const [open, setOpen] = useState<number | null>(null);
  const all = boardTeams(board).flatMap(teamPlayers);
  const minutes = boardMinutes(board);
  const damageScale = largest(all.map((p) => num(p.damage)));
  const o = team.objectives ?? ({} as BoardTeam["objectives"]);
  const bans = (Array.isArray(team.bans) ? team.bans.slice(0, maxBans) : [])
    .map((id) => data.championsByKey.get(id))
    .filter((c) => c !== undefined);
  return (
    <div class={`team ${team.win ? "win" : "loss"}`}>
      <div class="team-head">
        <b class="match-result">{team.win ? "Victory" : "Defeat"}</b>
        <span class="muted small">
          {team.teamId === 100 ? "Blue side" : "Red side"} · {formatPlain(team.kills)} kills ·{" "}
          {formatThousands(team.gold)} gold
        </span>
        <span
          class="team-objectives small"
          title="Towers, inhibitors, dragons, Barons, Voidgrubs, Rift Heralds"
        >
          {objectivesText(o)}
        </span>
        {bans.length > 0 && (
          <span class="team-bans" title="Bans">
            {bans.map((c, i) => (
              <SmallIcon
                key={i}
                src={championIconUrl(data.version, c.id)}
                title={`Banned: ${c.name}`}
                size={18}
              />
            ))}
          </span>
        )}
      </div>
      <table class="scoreboard">
        <thead>
          <tr>
            {columns.map(([label, left]) => (
              <th key={label} class={left ? "left" : undefined}>
                {label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {teamPlayers(team).flatMap((p, i) => {
            const rows = [
              <PlayerRow
                key={`p${i}`}
                p={p}
                me={isMe(p, props.me)}
                expanded={open === i}
                toggle={() => setOpen(open === i ? null : i)}
                minutes={minutes}
                damageScale={damageScale}
                data={data}
                onView={props.onView}
              />,
            ];
            if (open === i) {
              rows.push(
                <tr key={`d${i}`} class="details-row">
                  <td colSpan={7}>
                    <PlayerDetails p={p} all={all} minutes={minutes} />
                  </td>
                </tr>,
              );
            }
            return rows;
          })}
        </tbody>
      </table>
    </div>
  );
}

export function Scoreboards(props: { board: MatchBoard; me: string; data: StaticData }) {
  const { board, me, data } = props;
  const [viewing, setViewing] = useState<PlayerRef | null>(null);
  const teams = boardTeams(board);
  const mine = teams.findIndex((t) => teamPlayers(t).some((p) => isMe(p, me)));
  const ordered = mine > 0 ? [teams[mine], ...teams.filter((_, i) => i !== mine)] : teams;
  return (
    <div class="scoreboards">
      {ordered.map((team) => (
        <TeamScoreboard
          key={teams.indexOf(team)}
          team={team}
          board={board}
          me={me}
          data={data}
          onView={setViewing}
        />
      ))}
      {viewing && <PlayerProfile player={viewing} data={data} onClose={() => setViewing(null)} />}
    </div>
  );
}
