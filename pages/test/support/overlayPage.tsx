// Mounting an overlay page under test: static data that a test hands over when it likes, the
// settings in web storage, and the fake clock advanced inside Preact's act.
import { render, type ComponentChild } from "preact";
import { useEffect, useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { vi } from "vitest";
import type { StaticData, StaticDataState } from "../../src/shared/staticData/staticData";
import { fake } from "../fakeHost";

const staticState = {
  data: null as StaticData | null,
  error: null as string | null,
  listeners: new Set<() => void>(),
};

/** Hands the static data to every mounted page, as a finished load does. */
export function provideStaticData(data: StaticData | null): void {
  staticState.data = data;
  staticState.error = null;
  act(() => staticState.listeners.forEach((listener) => listener()));
}

/** Tells every mounted page that the load failed with this text, as a failed load does. */
export function failStaticData(error: string): void {
  staticState.data = null;
  staticState.error = error;
  act(() => staticState.listeners.forEach((listener) => listener()));
}

/** Stands in for `useStaticData`: the data given with `provideStaticData`, else still loading. */
export function useStaticDataStub(): StaticDataState {
  const [, setVersion] = useState(0);
  useEffect(() => {
    const listener = () => setVersion((v) => v + 1);
    staticState.listeners.add(listener);
    return () => void staticState.listeners.delete(listener);
  }, []);
  return { data: staticState.data, error: staticState.error };
}

/** Stores a setting as the settings hooks write it and tells the mounted hooks. */
export function storeSetting(key: string, value: unknown): void {
  const text = typeof value === "string" ? value : JSON.stringify(value);
  act(() => {
    localStorage.setItem(key, text);
    window.dispatchEvent(new StorageEvent("storage", { key, newValue: text }));
  });
}

let container: HTMLElement | null = null;

/** Renders the page into a fresh container; the previous one is unmounted. */
export function mountPage(page: ComponentChild): HTMLElement {
  unmountPage();
  container = document.createElement("div");
  document.body.append(container);
  act(() => render(page, container!));
  return container;
}

export function unmountPage(): void {
  if (!container) return;
  const old = container;
  act(() => render(null, old));
  old.remove();
  container = null;
}

/** Lets the fake clock run `ms` and settles every promise and render on the way. */
export async function advance(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** Delivers a host event to the mounted page, as the host does. */
export async function emitEvent(name: string): Promise<void> {
  act(() => fake.emit(name));
  await advance();
}

/** Resets what the helpers hold; call before each test with fake timers on. */
export function resetOverlayPage(): void {
  unmountPage();
  staticState.data = null;
  staticState.error = null;
  localStorage.clear();
}

/** A promise with its resolve function, for answers that a test releases later. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
