// A player to show and the sheet that shows them above the current tab. The sheet stands in for
// the player profile until this build has one.

export interface PlayerRef {
  name: string;
  tag: string;
  /** The numeric key of a champion to mark in the profile (the one they play in this game). */
  championId?: number;
}

/** Splits "Name#TAG" into a player; null when the name or the tag is missing. */
export function parseRiotId(text: string): PlayerRef | null {
  const [name = "", tag = ""] = text.split("#").map((piece) => piece.trim());
  return name !== "" && tag !== "" ? { name, tag } : null;
}

export function ProfileSheet(props: { player: PlayerRef; onClose: () => void }) {
  return (
    <div
      class="profile-sheet"
      role="dialog"
      aria-label={`${props.player.name}#${props.player.tag}`}
    >
      <div class="card">
        <div class="card-header">
          <h2>
            {props.player.name}#{props.player.tag}
          </h2>
          <button type="button" class="link" onClick={props.onClose}>
            Close
          </button>
        </div>
        <p class="muted">Player profiles aren't in this build yet.</p>
      </div>
    </div>
  );
}
