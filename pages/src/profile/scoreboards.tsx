// Both teams' scoreboards of a finished game, each player's row unfolding into details that
// rank the player among everyone in the game; a player's name opens their profile.
import { figureOrZero, formatPlain, formatThousands, kdaText } from "../shared/ui/numberFormats";
import { useState } from "preact/hooks";
import {
  cdnImageUrl,
  championIconUrl,
  itemIconUrl,
  spellIconUrl,
  type StaticData,
} from "../shared/staticData/staticData";
import { PlayerName } from "../shared/ui/blocks";
import { textOf } from "../shared/basics/records";
import type { BoardPlayer, BoardTeam, MatchBoard } from "../shared/stats/matchTypes";
import { PlayerProfile, type PlayerRef } from "./playerProfile";
import { PlayerDetails, SmallIcon } from "./playerDetails";
import {
  boardMinutes,
  boardTeams,
  isMe,
  largest,
  maxBans,
  maxItems,
  objectivesText,
  scoreboardRoles,
  teamPlayers,
} from "./scoreboardsModel";

function Loadout(props: { p: BoardPlayer; data: StaticData }) {
  const { p, data } = props;
  const keystone = figureOrZero(p.keystone) ? data.runes.get(p.keystone) : undefined;
  const style = figureOrZero(p.subStyle)
    ? data.runeStyles.find((s) => s.id === p.subStyle)
    : undefined;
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
                title={`${name}#${tag}: view their profile`}
                onClick={(event) => {
                  event.stopPropagation();
                  props.onView({ name, tag, championId: figureOrZero(p.championId) || undefined });
                }}
                onKeyDown={(event) => event.stopPropagation()}
              >
                {name}
              </button>
            ) : (
              <PlayerName name={name !== "" ? name : (champion?.name ?? "")} />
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
          <span class="dmg-value">{formatThousands(figureOrZero(p.damage))}</span>
          <span class="dmg-track">
            <span
              class="dmg-bar"
              style={{ width: `${(100 * figureOrZero(p.damage)) / damageScale}%` }}
            />
          </span>
        </div>
      </td>
      <td>{formatThousands(p.gold)}</td>
      <td>
        {formatPlain(p.cs)}
        <div class="muted tiny-inline">{(figureOrZero(p.cs) / minutes).toFixed(1)}/m</div>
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
  const damageScale = largest(all.map((p) => figureOrZero(p.damage)));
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
