// The main window's page: the frame, the player search and the page of the current tab. The
// content area is keyed by the tab, so each tab's page starts afresh whenever it is shown.
import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { LiveBuildAdvice } from "../advisor/advisorHooks";
import type { LiveGameState } from "../shared/game/champions";
import type { GameMode } from "../shared/game/gameMode";
import { HomeTab } from "../profile/homeTab";
import { PlayerProfile, type PlayerRef } from "../profile/playerProfile";
import { Boundary } from "../shared/ui/errorBoundary";
import { retryStaticData, type StaticData } from "../shared/staticData/staticData";
import { TryAgainButton, useManualTry } from "../shared/stats/tryAgain";
import { triedText } from "../shared/ui/tryAgainText";
import { Icon, LargeTitle } from "../shared/ui/blocks";
import { FullscreenBanner, Sidebar, TitleBar, type TabId } from "./frame";
import { GameTab } from "./gameTab";
import { HelpTab } from "./help";
import { parseRiotId } from "../shared/ui/riotId";
import { SettingsTab } from "./settings";
import { UpdateBanner } from "./updates";
import { PatchNotesTab } from "./patchNotes";
import { TierListTab } from "./tierList";

export interface MainLayoutProps {
  phase: string | null;
  status: string;
  tab: TabId;
  setTab: (tab: TabId) => void;
  gameActive: boolean;
  data: StaticData | null;
  error: string | null;
  advice: LiveBuildAdvice | null;
  /** What the running game is to the player; absent or null while it cannot be told. */
  liveState?: LiveGameState | null;
  /** The running game's mode; null out of game or while it cannot be read. */
  mode?: GameMode | null;
  lobbyPicks: boolean;
}

export function MainLayout(props: MainLayoutProps) {
  return (
    <div class="app-shell">
      <TitleBar status={props.status} live={props.phase !== null} />
      <div class="app-body">
        <Sidebar
          tab={props.tab}
          setTab={props.setTab}
          gameBadge={props.gameActive}
          search={
            <Boundary what="the player search" look="line">
              <PlayerSearch data={props.data} />
            </Boundary>
          }
        />
        <main class="app-content" key={props.tab}>
          <Boundary what="the update notice" look="line">
            <UpdateBanner phase={props.phase} />
          </Boundary>
          {props.error !== null && <StaticDataError error={props.error} />}
          <Boundary what="this tab">
            <TabPage {...props} />
          </Boundary>
        </main>
      </div>
    </div>
  );
}

/** Why the tabs have no data, with a way to try again now; the load also retries by itself. A
 * try shows that it is under way, then its result: the tabs on success, else that it still
 * failed and when. */
export function StaticDataError(props: { error: string }) {
  const [manual, tryAgain] = useManualTry(retryStaticData);
  return (
    <div class="status error static-error" role="alert">
      {manual?.state === "trying" ? (
        <p>Trying again to load Riot's static data…</p>
      ) : (
        <p>
          {manual ? "Still couldn't" : "Couldn't"} load Riot's static data: {props.error}
          {triedText(manual)} Brindleway keeps trying on its own.
        </p>
      )}
      <TryAgainButton manual={manual} onClick={tryAgain} />
    </div>
  );
}

/** A tab's title while its data loads; after a failed load the error above says why, so the
 * title stands alone rather than claim it is still loading. */
function Loading(props: { title: string; subtitle: string; failed: boolean }) {
  return <LargeTitle title={props.title} subtitle={props.failed ? undefined : props.subtitle} />;
}

function TabPage(props: MainLayoutProps): ComponentChildren {
  const { data } = props;
  const failed = props.error !== null;
  switch (props.tab) {
    case "home":
      if (!data) {
        return <Loading title="Home" subtitle="Loading champion and item data…" failed={failed} />;
      }
      return (
        <>
          <LargeTitle title="Home" />
          <FullscreenBanner phase={props.phase} />
          <HomeTab data={data} refreshKey={props.phase ?? "none"} />
        </>
      );
    case "game":
      return (
        <GameTab
          phase={props.phase}
          data={data}
          dataFailed={failed}
          advice={props.advice}
          liveState={props.liveState}
          mode={props.mode}
          lobbyPicks={props.lobbyPicks}
        />
      );
    case "tiers":
      if (!data) {
        return <Loading title="Tier list" subtitle="Loading champion data…" failed={failed} />;
      }
      return <TierListTab data={data} />;
    case "patch":
      if (!data) {
        return <Loading title="Patch notes" subtitle="Loading champion data…" failed={failed} />;
      }
      return <PatchNotesTab data={data} />;
    case "help":
      return (
        <div class="page-narrow">
          <HelpTab />
        </div>
      );
    case "settings":
      return (
        <div class="page-narrow">
          <SettingsTab phase={props.phase} />
        </div>
      );
  }
}

export type { PlayerRef };

export function PlayerSearch(props: { data: StaticData | null }) {
  const [text, setText] = useState("");
  const [open, setOpen] = useState(false);
  const [player, setPlayer] = useState<PlayerRef | null>(null);
  const [hint, setHint] = useState("");
  const input = useRef<HTMLInputElement>(null);
  // In the narrow layout the field opens from its button: typing goes to the field at once.
  // Focused as the field is drawn open, not after the next frame (when useEffect would run),
  // so that keys pressed right after the click land in it.
  useLayoutEffect(() => {
    if (open) input.current?.focus();
  }, [open]);
  // Without Riot's data a profile cannot be drawn: the search waits for it and says so.
  const shownHint = player && !props.data ? "Opens once Riot's data has loaded" : hint;
  const submit = (event: Event) => {
    event.preventDefault();
    const found = parseRiotId(text);
    if (!found) return setHint("Use Name#TAG");
    setHint("");
    setPlayer(found);
  };
  return (
    <>
      <button
        type="button"
        class="plain side-search-button"
        title="Find a player"
        aria-label="Find a player"
        onClick={() => setOpen(!open)}
      >
        <Icon name="search" size={20} />
      </button>
      <form
        class={["side-search", open && "open", shownHint !== "" && "has-hint"]
          .filter(Boolean)
          .join(" ")}
        onSubmit={submit}
      >
        <Icon name="search" size={16} />
        <input
          ref={input}
          type="text"
          value={text}
          placeholder="Find a player · Name#TAG"
          aria-label="Find a player by Riot ID"
          spellcheck={false}
          onInput={(event) => {
            setText(event.currentTarget.value);
            setHint("");
          }}
          onKeyDown={(event) => {
            if (event.key === "Escape") setOpen(false);
          }}
        />
        {shownHint !== "" && <span class="side-search-hint">{shownHint}</span>}
      </form>
      {player && props.data && (
        <PlayerProfile
          player={player}
          data={props.data}
          onClose={() => {
            setPlayer(null);
            setOpen(false);
          }}
        />
      )}
    </>
  );
}
