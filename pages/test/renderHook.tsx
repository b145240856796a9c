// Mounts a hook in a throw-away component so tests can read its value, re-render it with new
// arguments and unmount it.

import { render } from "preact";
import { act } from "preact/test-utils";

export interface HookHandle<P, R> {
  /** The hook's value after the latest render. */
  readonly current: R;
  rerender(props: P): void;
  unmount(): void;
}

export function renderHook<P, R>(hook: (props: P) => R, initial: P): HookHandle<P, R> {
  const container = document.createElement("div");
  document.body.append(container);
  let current!: R;
  function Probe(props: { hookProps: P }) {
    current = hook(props.hookProps);
    return null;
  }
  act(() => render(<Probe hookProps={initial} />, container));
  return {
    get current() {
      return current;
    },
    rerender(props) {
      act(() => render(<Probe hookProps={props} />, container));
    },
    unmount() {
      act(() => render(null, container));
      container.remove();
    },
  };
}
