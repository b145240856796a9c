// One rune page as the advisor and the lobby picks show it: the two trees, the keystone, the
// runes, the stat shards, the summoner spells and where the page comes from.
import type { RuneOption } from "../shared/client/clientRunes";
import {
  cdnImageUrl,
  spellIconUrl,
  statShardNames,
  type StaticData,
} from "../shared/staticData/staticData";
import { formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";

/** An icon whose alternative text and tooltip are its name. */
function NamedIcon(props: { src: string; size: number; name: string; class?: string }) {
  const { src, size, name } = props;
  return <img class={props.class} src={src} width={size} height={size} alt={name} title={name} />;
}

export function RunePageView(props: { page: RuneOption; data: StaticData }) {
  const { page, data } = props;
  const perkIds = Array.isArray(page.perkIds) ? page.perkIds : [];
  const spellIds = Array.isArray(page.spellIds) ? page.spellIds : [];
  const styles = [page.primaryStyleId, page.subStyleId]
    .map((id) => data.runeStyles.find((style) => style.id === id))
    .filter((style) => style !== undefined);
  const keystone = data.runes.get(perkIds[0]);
  const runes = perkIds
    .slice(1, 6)
    .map((id) => data.runes.get(id))
    .filter((rune) => rune !== undefined);
  const shards = perkIds.slice(6).map((id) => statShardNames[id] ?? String(id));
  const spells = spellIds.map((id) => data.spells.get(id)).filter((spell) => spell !== undefined);
  return (
    <div class="rune-page">
      <div class="styles">
        {styles.map((style) => (
          <NamedIcon key={style.id} src={cdnImageUrl(style.icon)} size={22} name={style.name} />
        ))}
      </div>
      {keystone && (
        <NamedIcon
          class="keystone"
          src={cdnImageUrl(keystone.icon)}
          size={44}
          name={keystone.name}
        />
      )}
      <div class="runes">
        {runes.map((rune, i) => (
          <NamedIcon key={i} src={cdnImageUrl(rune.icon)} size={28} name={rune.name} />
        ))}
      </div>
      <div class="shards muted">{shards.join(" · ")}</div>
      <div class="spells">
        {spells.map((spell, i) => (
          <NamedIcon
            key={i}
            src={spellIconUrl(data.version, spell.id)}
            size={28}
            name={spell.name}
          />
        ))}
      </div>
      <div class="page-source">
        {page.stats ? (
          <>
            <span class="page-label">{page.stats.label}</span>
            <span class="muted">
              {formatPercentMathRound(page.stats.winRate)} WR · {formatCount(page.stats.games)}{" "}
              games
            </span>
          </>
        ) : (
          <span class="muted">Client recommendation</span>
        )}
      </div>
    </div>
  );
}
