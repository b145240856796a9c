// The one line an overlay with room shows while Riot's static data cannot be had: what is
// missing, with the reason in its tooltip. The page tries again by itself and on any window's
// "Try again".
import { staticDataMissingText } from "../shared/staticData/staticData";

export function StaticDataLine(props: { error: string; class?: string }) {
  return (
    <p class={props.class ?? "overlay-line muted small"} title={`Why: ${props.error}`}>
      {staticDataMissingText}
    </p>
  );
}
