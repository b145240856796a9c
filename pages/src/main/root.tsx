// The main window's root: follows the League client's phase, accepts ready checks, switches tabs
// at the edges of a game, holds the main settings and pushes what the native side needs.
import { useEffect, useRef, useState } from "preact/hooks";
import { useBuildAdvice, useLiveGame } from "../advisor/advisorHooks";
import { setLanesPreview } from "../shared/game/alignment";
import { setShellPrefs, type Prefs } from "../shared/host/appHost";
import {
  acceptReadyCheck,
  forgetModeFacts,
  getGameflowPhase,
} from "../shared/client/clientGameflow";
import { getLobbyPicks } from "../shared/client/clientLobby";
import { getLiveGameData, setOverlayState } from "../shared/game/gameCommands";
import {
  setOverlayPreview,
  useOverlayLayout,
  useOverlayPreview,
  useOverlayToggle,
} from "../shared/game/overlayLayout";
import { surfacesOf, type GameMode, type ModeSurfaces } from "../shared/game/gameMode";
import type { LiveGameState } from "../shared/game/champions";
import { writeLog } from "../shared/host/pageLog";
import { figure } from "../shared/ui/numberFormats";
import { failureMessage } from "../shared/basics/records";
import { setFocusEnemy } from "../shared/settings/sharedSettings";
import { useStaticData } from "../shared/staticData/staticData";
import {
  HeldSettings,
  HeldSettingsContext,
  useStoredSetting,
} from "../shared/settings/storedSettings";
import { usePoll } from "../shared/ui/usePoll";
import type { TabId } from "./frame";
import { MainLayout } from "./layout";
import { rootSettings } from "./rootSettings";
import { buildOverlayConfig, closedClientStatus, phaseStatusText } from "./rootModel";

export const phaseIntervalMs = 1500;
export const lobbyPicksIntervalMs = 3000;
export const gameTimeIntervalMs = 3000;
export const autoAcceptDelayMs = 1200;
export const earlyGameSeconds = 90;
/** How long the live data of a game played with the client closed stays silent before the game
 * counts as over: longer than one of its polls, so one failed read ends nothing. */
export const closedClientGameEndMs = 5000;

const lobbyPhases = new Set(["Lobby", "Matchmaking", "ReadyCheck"]);
/** The phases in which the client says no game of the player's runs: before one, and after it
 * (the game's live data may still answer for a moment while it closes). */
const noGamePhases = new Set([
  ...lobbyPhases,
  "ChampSelect",
  "WaitingForStats",
  "PreEndOfGame",
  "EndOfGame",
]);

/** Whether the live data may tell of a running game: always without a client (it may have
 * closed itself or crashed while the game goes on), and in every phase but those above. */
const liveMayTell = (phase: string | null) => phase === null || !noGamePhases.has(phase);
const homeAgainPhases = new Set(["EndOfGame", "PreEndOfGame", "None"]);

const phaseName = (phase: string | null) => phase ?? "no client";

async function readPhase(): Promise<string | null> {
  const phase = await getGameflowPhase().catch(() => null);
  return typeof phase === "string" ? phase : null;
}

/** Follows the gameflow phase every 1.5 s and logs each change; each change drops the cached
 * read of the client's session, so that the mode is read again for the game that comes. */
function usePhase(): string | null {
  const [phase, setPhase] = useState<string | null>(null);
  const current = useRef<string | null>(null);
  usePoll(async () => {
    const next = await readPhase();
    if (next === current.current) return;
    writeLog("INFO", `Phase: ${phaseName(current.current)} -> ${phaseName(next)}`);
    forgetModeFacts();
    current.current = next;
    setPhase(next);
  }, phaseIntervalMs);
  return phase;
}

/** Accepts the ready check 1.2 s after it is seen, while the setting is on; once per stay. */
function useAutoAccept(phase: string | null, autoAccept: string): void {
  useEffect(() => {
    if (phase !== "ReadyCheck" || autoAccept !== "on") return;
    const timer = setTimeout(() => {
      acceptReadyCheck().then(
        () => writeLog("INFO", "Auto-accepted the match"),
        (failure: unknown) => writeLog("ERROR", `Auto-accept failed: ${failureMessage(failure)}`),
      );
    }, autoAcceptDelayMs);
    return () => clearTimeout(timer);
  }, [phase, autoAccept]);
}

/** Whether a Swiftplay or Quickplay lobby is open; only asked while in a lobby phase. */
function useLobbyPicksOpen(phase: string | null): boolean {
  const [open, setOpen] = useState(false);
  usePoll(
    async () => {
      if (phase === null || !lobbyPhases.has(phase)) return setOpen(false);
      setOpen((await getLobbyPicks().catch(() => null)) !== null);
    },
    lobbyPicksIntervalMs,
    [phase],
  );
  return open;
}

/**
 * Whether the running game is in its early stretch: its clock cannot be read or is below 90 s.
 * Only this is held, so a clock that moves on renders nothing until the stretch ends; false out
 * of game.
 */
function useEarlyGame(inGame: boolean): boolean {
  const [clockEarly, setClockEarly] = useState(true);
  usePoll(
    async () => {
      if (!inGame) return setClockEarly(true);
      const live = await getLiveGameData().catch(() => null);
      const clock = figure(live?.gameData?.gameTime);
      setClockEarly(clock === null || clock < earlyGameSeconds);
    },
    gameTimeIntervalMs,
    [inGame],
  );
  return inGame && clockEarly;
}

/** Whether the live data answers with a game the player plays (not one they spectate). */
const isPlayedGame = (state: LiveGameState | null) =>
  state !== null && (state.kind === "playing" || state.kind === "unknownChampion");

/**
 * Whether a game is running: the client says so, or, unless the client says the game is yet to
 * come or over, the live data answers with a game the player plays (with the client closed,
 * restarting or reconnecting).
 */
export function isInGame(phase: string | null, state: LiveGameState | null): boolean {
  return phase === "InProgress" || (liveMayTell(phase) && isPlayedGame(state));
}

/** What the mode lets the overlays show; nothing while the mode cannot be read yet, so that no
 * overlay flashes over a game that turns out to have none. */
function overlaySurfaces(mode: GameMode | null): ModeSurfaces | null {
  return mode === null ? null : surfacesOf(mode);
}

/** Opens the Game tab when a game stretch starts and Home when it ends on a closing phase, or,
 * for a game played with the client closed, once its live data has stayed silent for a while
 * (a single failed read is no end). */
function useAutoTab(gameActive: boolean, phase: string | null, setTab: (tab: TabId) => void) {
  const wasActive = useRef(false);
  // A game the live data alone tells of: there is no client to say when it ends.
  const wasLiveOnly = useRef(false);
  const [closedClientEnd, setClosedClientEnd] = useState(false);
  useEffect(() => {
    if (gameActive && !wasActive.current) setTab("game");
    else if (!gameActive && wasActive.current && phase !== null && homeAgainPhases.has(phase)) {
      setTab("home");
    } else if (!gameActive && wasLiveOnly.current && phase === null) setClosedClientEnd(true);
    if (gameActive) setClosedClientEnd(false);
    wasActive.current = gameActive;
    wasLiveOnly.current = gameActive && phase === null;
  }, [gameActive, phase, setTab]);
  useEffect(() => {
    if (!closedClientEnd) return;
    const home = () => {
      setClosedClientEnd(false);
      setTab("home");
    };
    // The client back on a closing phase says the game is over: no need to wait.
    if (phase !== null && homeAgainPhases.has(phase)) return home();
    const timer = setTimeout(home, closedClientGameEndMs);
    return () => clearTimeout(timer);
  }, [closedClientEnd, phase, setTab]);
}

/** Stores both previews as off before anything reads them, so no run starts with one on. */
function clearPreviews(): boolean {
  setLanesPreview(false);
  setOverlayPreview(false);
  return true;
}

/** The main window's page: the root's held settings around the page itself. */
export function App() {
  useState(clearPreviews);
  const [held] = useState(() => new HeldSettings());
  return (
    <HeldSettingsContext.Provider value={held}>
      <MainPage />
    </HeldSettingsContext.Provider>
  );
}

function MainPage() {
  const [tab, setTab] = useState<TabId>("home");
  const [lanesPreview] = useStoredSetting(rootSettings.lanesPreview);
  const [trayOnClose] = useStoredSetting(rootSettings.trayOnClose);
  const [openOnLeague] = useStoredSetting(rootSettings.openOnLeague);
  const [autoAccept] = useStoredSetting(rootSettings.autoAccept);
  const [itemsMode] = useStoredSetting(rootSettings.itemsMode);
  const [lanes] = useStoredSetting(rootSettings.lanes);
  const [scout] = useStoredSetting(rootSettings.scout);
  const { data, error } = useStaticData();
  const jungleTimers = useOverlayToggle("jungleTimers");
  const junglePath = useOverlayToggle("junglePath");
  const inhibTimers = useOverlayToggle("inhibTimers");
  const liveStats = useOverlayToggle("liveStats");
  const skillPrompt = useOverlayToggle("skillPrompt");
  const layout = useOverlayLayout();
  const overlayPreview = useOverlayPreview();

  useEffect(() => {
    const prefs: Prefs = { trayOnClose: trayOnClose === "on", openOnLeague: openOnLeague === "on" };
    setShellPrefs(prefs).catch(() => undefined);
  }, [trayOnClose, openOnLeague]);

  const phase = usePhase();
  const lobbyPicks = useLobbyPicksOpen(phase);
  // The live data is asked for whenever a game may be running: also with no client at all.
  const { state: liveState, mode } = useLiveGame(data, liveMayTell(phase));
  const inGame = isInGame(phase, liveState);
  const surfaces = overlaySurfaces(mode);
  // A spectator gets no overlays: they are for games the player plays, in modes that have them.
  const playing = inGame && liveState?.kind !== "spectating" && surfaces?.overlays === true;
  const early = useEarlyGame(inGame);
  const gameActive = phase === "ChampSelect" || inGame || lobbyPicks;

  useAutoAccept(phase, autoAccept);
  useAutoTab(gameActive, phase, setTab);
  useEffect(() => {
    if (!inGame) setFocusEnemy("");
  }, [inGame]);

  const config = buildOverlayConfig({
    inGame: playing,
    early,
    itemsMode,
    lanes: surfaces?.laneBoard === false ? "off" : lanes,
    scout: surfaces?.laneBoard === false ? "off" : scout,
    lanesPreview,
    minimap: (jungleTimers || junglePath || inhibTimers) && surfaces?.minimap !== false,
    mapLeft: layout.mapLeft,
    hud: liveStats || skillPrompt,
    overlayPreview,
  });
  const configKey = JSON.stringify(config);
  useEffect(() => {
    setOverlayState(config).catch(() => undefined);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- pushed when its JSON changes, not for each render's new object
  }, [configKey]);

  const advice = useBuildAdvice(data, inGame);

  // With the client gone, the game the live data answers with still counts as a game.
  const shownPhase = inGame ? "InProgress" : phase;
  return (
    <MainLayout
      phase={shownPhase}
      status={inGame && phase === null ? closedClientStatus : phaseStatusText(phase)}
      tab={tab}
      setTab={setTab}
      gameActive={gameActive}
      data={data}
      error={error}
      advice={advice}
      liveState={liveState}
      mode={inGame ? mode : null}
      lobbyPicks={lobbyPicks}
    />
  );
}
