// The Help tab's questions and their numbered steps, with what is true of the platform.
import { platform } from "../shared/host/deployment";
import { type Platform, platformTextsFor } from "./platformTexts";

/** A run of a step: plain text, or text set in bold. */
export type StepRun = string | { bold: string };
/** A step: plain text, or runs that follow each other directly. */
export type HelpStep = string | readonly StepRun[];

export interface HelpTopicData {
  question: string;
  steps: readonly HelpStep[];
  note?: string;
}

export interface HelpSection {
  section: string;
  topics: readonly HelpTopicData[];
}

const b = (bold: string) => ({ bold });

/** The questions, with what is true of the given platform. */
export function helpTopicsFor(target: Platform): readonly HelpSection[] {
  const windows = platformTextsFor(target).windowsHelp;
  const only = <T>(...entries: T[]): T[] => (windows ? entries : []);
  return [
    {
      section: "Overlays",
      topics: [
        {
          question: "The overlays don't show up in game",
          steps: [
            "In game, press Esc and open Video.",
            [
              "Set ",
              b("Window Mode"),
              " to ",
              b("Borderless"),
              ". Overlays can't draw over exclusive Fullscreen; Borderless looks the same on one monitor.",
            ],
            "Click Okay. It applies right away.",
            "Check the overlay is switched on in Brindleway's Settings, and that you haven't hidden them all with Ctrl+Shift+S.",
          ],
          note: "When League is set to Fullscreen, Brindleway shows a Switch to Borderless button on Home and Settings that does this for you.",
        },
        {
          question: "League's own jungle timers overlap Brindleway's",
          steps: [
            "In game, press Esc and open Interface.",
            [
              "Find the jungle camp timers option and pick the ",
              b("Basic"),
              " view, which shows an hourglass on cleared camps instead of a timer (hold Tab to see League's timers).",
            ],
            "Click Okay.",
            [
              "Or keep League's timers and turn off ",
              b("Jungle camp timers"),
              " in Brindleway's Settings, under Minimap overlay.",
            ],
          ],
          note: "Brindleway only times each camp's first spawn, so the two rarely show at once after the first clear.",
        },
        {
          question: "Another app's overlay covers Brindleway or flickers",
          steps: [
            [
              b("Discord:"),
              " User Settings → Game Overlay → turn off ",
              b("Enable in-game overlay"),
              " (or just for League under Registered Games).",
            ],
            ...only<HelpStep>([
              b("Xbox Game Bar:"),
              " Windows Settings → Gaming → Xbox Game Bar → turn it off.",
            ]),
            [b("NVIDIA:"), " the NVIDIA app → Settings → turn off the ", b("In-game overlay"), "."],
            [
              b("Steam, Overwolf, Medal, Outplayed and similar:"),
              " turn off their in-game overlay in their settings, or close them while you play.",
            ],
            "Restart League after changing these.",
          ],
        },
        {
          question: "The minimap timers or HUD strip are in the wrong place",
          steps: [
            "Start a Practice Tool game in Borderless.",
            [
              "In Brindleway's Settings, open ",
              b("Minimap & HUD alignment"),
              " and turn on ",
              b("Alignment preview"),
              ".",
            ],
            "Move the minimap sliders until the sample timers sit on the jungle camps, and the HUD slider until the strip sits just above your abilities.",
            [
              "If your minimap is in the bottom-left (League's ",
              b("Flip Minimap"),
              " setting), turn on ",
              b("Minimap on the left"),
              ".",
            ],
            "Turn the preview off. The position is saved for every game after.",
          ],
          note: "Changing League's minimap scale, HUD scale or your resolution means lining them up again.",
        },
        {
          question: "The lane gold chips don't line up with the Tab scoreboard",
          steps: [
            "Start a Practice Tool game in Borderless.",
            [
              "In Settings, open ",
              b("Scoreboard alignment"),
              " and turn on ",
              b("Alignment preview"),
              ".",
            ],
            "Hold Tab and move the sliders until each chip sits in the gap of its row.",
          ],
        },
        {
          question: "Tab opens the scoreboard but the build panel doesn't appear",
          steps: [
            "Click into the game once so it has focus: the panel only follows Tab while League is the active window.",
            [
              "Check ",
              b("Build panel"),
              " in Settings is set to ",
              b("Hold Tab"),
              " or ",
              b("Always"),
              ".",
            ],
            "Press Ctrl+Shift+S once in case the overlays were hidden.",
          ],
        },
      ],
    },
    {
      section: "The app",
      topics: [
        ...only<HelpTopicData>({
          question: "Windows says “Windows protected your PC” when installing",
          steps: [
            ["Click ", b("More info"), "."],
            ["Click ", b("Run anyway"), "."],
          ],
          note: "This shows for new apps that aren't code-signed yet. Updates install from inside the app without it.",
        }),
        {
          question: "Home is empty or a player's profile won't load",
          steps: [
            "Open the League client and sign in: profiles, ranks and match history come from it.",
            "Wait a few seconds after the client finishes loading, then switch tabs once to refresh.",
          ],
        },
        {
          question: "The desktop icon still shows the old logo after an update",
          steps: [
            windows
              ? "Updates refresh the shortcuts on their own; give Windows a few seconds."
              : "Updates refresh the shortcuts on their own; give the desktop a few seconds.",
            windows
              ? "If it's still the old one, right-click the desktop and choose Refresh, or sign out of Windows and back in."
              : "If it's still the old one, sign out and back in.",
          ],
        },
        {
          question: "Is Brindleway allowed? Can it get me banned?",
          steps: [
            "Brindleway uses Riot's official APIs and only shows what any player can see or time themselves.",
            "It never reads game memory, changes game files or plays for you.",
          ],
        },
      ],
    },
  ];
}

/** The questions of the platform this build is for. */
export const helpTopics = helpTopicsFor(platform);
