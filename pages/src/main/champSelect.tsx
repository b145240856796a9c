// Champion select: the hero of the hovered or locked champion with its lane opponent, the rune
// pages to import, the winning setups and ability combos, and the pick, counter and ban lists (in
// ARAM, the bench). Follows the client's champion-select state every 1.5 s.
import { Boundary } from "../shared/ui/errorBoundary";
import { isRecord } from "../shared/basics/records";
import type { StaticData } from "../shared/staticData/staticData";
import { StatsUnreachableNotice } from "../shared/stats/tryAgain";
import { Hero, MatchupLine, RunePagesCard } from "./champSelectCards";
import { CombosCard } from "./champSelectCombos";
import { noOptions, useChampSelect } from "./champSelectHooks";
import { laneMatchup } from "./champSelectModel";
import { AramBenchCard, RoleLists } from "./champSelectLists";
import { modeOfferText } from "./champSelectModel";
import { protectingBans } from "./pickAdvice";

export function ChampSelectHelper(props: { data: StaticData }) {
  const { data } = props;
  const view = useChampSelect(data);
  const { state, champion, aram, position, shown, suggestions, bench, records } = view;
  const { mode, surfaces, riftPicks } = view;
  const modeNote = state ? modeOfferText(mode) : null;
  const championData = champion ? data.championsByKey.get(champion) : undefined;
  const { opponent } = suggestions;
  const opponentData = opponent !== undefined ? data.championsByKey.get(opponent) : undefined;
  const detail = shown?.detail ?? null;
  const detailUnreachable = shown?.unreachable ?? false;

  const protecting =
    detail && state && !aram
      ? protectingBans(detail, new Set([...state.unavailable, champion]))
      : [];
  const matchupRow = laneMatchup(detail, opponent);
  const matchupRecord = records.find((r) => isRecord(r) && r.opponentId === opponent);

  return (
    <>
      {view.unreachable && (
        <StatsUnreachableNotice retry={view.retry}>
          Your champion, the client's own rune pages and your picks from your games still show.
        </StatsUnreachableNotice>
      )}
      <Boundary what="your pick">
        <Hero
          data={data}
          state={state}
          champion={championData}
          opponent={opponentData}
          detail={detail}
          aram={aram}
          modeName={state && mode.kind !== "rift" ? mode.name : null}
          imports={surfaces.runes}
          riftPicks={riftPicks || aram}
          position={position}
          autoImport={view.autoImport}
          setAutoImport={view.setAutoImport}
          matchup={
            <MatchupLine
              row={matchupRow}
              record={opponent !== undefined ? matchupRecord : undefined}
              unreachable={detailUnreachable}
            />
          }
        />
      </Boundary>
      {modeNote && (
        <p class="cs-status cs-mode" role="note">
          {modeNote}
        </p>
      )}
      {championData && surfaces.runes && (
        <Boundary what="the rune pages">
          <RunePagesCard
            data={data}
            detail={detail}
            options={shown?.options ?? noOptions}
            status={view.status}
            imported={view.imported}
            lobbyPicks={view.lobbyPicks}
            onImport={view.importOption}
            unreachable={detailUnreachable}
          />
        </Boundary>
      )}
      {championData && state?.locked && (
        <Boundary what="the setups and combos">
          <CombosCard championId={champion} detail={detail} data={data} />
        </Boundary>
      )}
      <div class="cs-suggest">
        {aram
          ? bench.rows.length > 0 && (
              <Boundary what="the ARAM bench">
                <AramBenchCard options={bench.rows} data={data} />
              </Boundary>
            )
          : riftPicks && (
              <RoleLists
                data={data}
                suggestions={suggestions}
                loading={view.loading}
                position={position}
                opponent={opponentData}
                protect={
                  protecting.length > 0 && championData && !state?.locked
                    ? { champion: championData, bans: protecting }
                    : null
                }
              />
            )}
      </div>
    </>
  );
}
