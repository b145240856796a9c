// The settings in web storage, one key each, shared by every window of the origin. A setting is
// a descriptor: its key, its default and the codec that turns its value into the stored text and
// back. Two ways to hold one:
// - followed (`useStored`, `writeStored`): every hook reads storage at mount and again on each
//   storage event of its key. A write is announced at once to the hooks of the writing page; the
//   web view's own storage event carries it to the other windows. A write that storage refuses
//   changes nothing and announces nothing.
// - held by the main window's root (`useStoredSetting` under `HeldSettings`): read once, then
//   the page's own copy; a change reaches the page first, then storage, and a storage failure
//   only means the change is not kept.

import { createContext } from "preact";
import { useCallback, useContext, useEffect, useReducer, useRef, useState } from "preact/hooks";
import { isRecord } from "../basics/records";

/** How a setting's value is written as text, and read back. */
export interface Codec<T> {
  /** The value of a stored text; null (absent or unreadable) and malformed text: the fallback. */
  decode(text: string | null, fallback: T): T;
  encode(value: T): string;
}

export interface StoredSetting<T> {
  readonly key: string;
  readonly fallback: T;
  readonly codec: Codec<T>;
}

/** The text as stored. */
export const textCodec: Codec<string> = {
  decode: (text, fallback) => text ?? fallback,
  encode: (value) => value,
};

/** "on" or "off": on exactly when the stored text is "on". */
export const onOffCodec: Codec<boolean> = {
  decode: (text, fallback) => (text === null ? fallback : text === "on"),
  encode: (on) => (on ? "on" : "off"),
};

/** The parsed JSON value, or undefined when the text is absent or is not JSON. */
function parseStored(text: string | null): { value: unknown } | undefined {
  if (text === null) return undefined;
  try {
    return { value: JSON.parse(text) as unknown };
  } catch {
    return undefined;
  }
}

/** JSON true or false; any other JSON value counts by its truth (1 is on). */
export const jsonFlagCodec: Codec<boolean> = {
  decode: (text, fallback) => {
    const parsed = parseStored(text);
    return parsed ? Boolean(parsed.value) : fallback;
  },
  encode: (on) => JSON.stringify(on),
};

/** Whether a stored value may stand in for a default: the same type, and a finite number. */
function sameKind(value: unknown, fallback: unknown): boolean {
  if (typeof value !== typeof fallback) return false;
  if (typeof value === "number") return Number.isFinite(value);
  return typeof value === "boolean" || typeof value === "string";
}

/**
 * The defaults with each own field of the stored object laid over them, field by field. A field
 * that has a default is taken only when its type matches the default's (a finite number for a
 * number), so the record always keeps the defaults' shape; fields the defaults lack stay as
 * stored. Spread copies own fields as plain data, so a stored "__proto__" never reaches a
 * prototype.
 */
export function overDefaults<T extends object>(defaults: Readonly<T>, stored: unknown): T {
  if (!isRecord(stored)) return { ...defaults };
  const record: Record<string, unknown> = { ...defaults, ...stored };
  for (const [key, fallback] of Object.entries(defaults)) {
    if (!sameKind(record[key], fallback)) record[key] = fallback;
  }
  return record as T;
}

/** The range each named number field of a record is held within. */
export type FieldRanges<T> = Partial<Record<keyof T, readonly [min: number, max: number]>>;

/** The record with each ranged field held within its range: beyond one, it reads as the end. */
function withinRanges<T extends object>(record: T, ranges: FieldRanges<T>): T {
  const held = { ...record } as Record<string, unknown>;
  for (const [key, range] of Object.entries(ranges) as [string, readonly [number, number]][]) {
    held[key] = Math.min(range[1], Math.max(range[0], held[key] as number));
  }
  return held as T;
}

/** A JSON object laid over the defaults (`overDefaults`), its ranged fields held within their
 * ranges; anything else gives the defaults. */
export function jsonRecordCodec<T extends object>(ranges: FieldRanges<T> = {}): Codec<T> {
  return {
    decode: (text, defaults) =>
      withinRanges(overDefaults(defaults, parseStored(text)?.value), ranges),
    encode: (record) => JSON.stringify(record),
  };
}

export const textSetting = (key: string, fallback: string): StoredSetting<string> => ({
  key,
  fallback,
  codec: textCodec,
});

export const onOffSetting = (key: string, fallback: boolean): StoredSetting<boolean> => ({
  key,
  fallback,
  codec: onOffCodec,
});

export const jsonFlagSetting = (key: string, fallback: boolean): StoredSetting<boolean> => ({
  key,
  fallback,
  codec: jsonFlagCodec,
});

/** A JSON record setting; a stored number field beyond its range in `ranges` reads as the
 * range's end, as a slider over it stands there. */
export const jsonRecordSetting = <T extends object>(
  key: string,
  defaults: Readonly<T>,
  ranges: FieldRanges<T> = {},
): StoredSetting<T> => ({ key, fallback: defaults, codec: jsonRecordCodec<T>(ranges) });

// ----- storage ---------------------------------------------------------------------------------

/** The stored text of a key; null when absent or when the storage cannot be read. */
export function loadStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores a text; false when the storage refused it. */
export function storeText(key: string, text: string): boolean {
  try {
    localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export function readStored<T>(setting: StoredSetting<T>): T {
  return setting.codec.decode(loadStored(setting.key), setting.fallback);
}

/** Stores a value without announcing it; false when the storage refused it. */
export function storeSetting<T>(setting: StoredSetting<T>, value: T): boolean {
  return storeText(setting.key, setting.codec.encode(value));
}

/** Stores a value and announces it to this page's hooks; a refused write announces nothing. */
export function writeStored<T>(setting: StoredSetting<T>, value: T): void {
  const text = setting.codec.encode(value);
  if (!storeText(setting.key, text)) return;
  window.dispatchEvent(new StorageEvent("storage", { key: setting.key, newValue: text }));
}

/** A followed setting: read at mount, and again on every storage event of its key. */
export function useStored<T>(setting: StoredSetting<T>): T {
  const [value, setValue] = useState(() => readStored(setting));
  const latest = useRef(setting);
  latest.current = setting;
  const { key } = setting;
  useEffect(() => {
    const listener = (event: StorageEvent) => {
      if (event.key === key) setValue(() => readStored(latest.current));
    };
    window.addEventListener("storage", listener);
    return () => window.removeEventListener("storage", listener);
  }, [key]);
  return value;
}

// ----- settings held by the root -----------------------------------------------------------------

/** A setting the root holds: by default it starts from storage, and its writes go unannounced. */
export interface HeldSetting<T> extends StoredSetting<T> {
  /** The value the page starts with, in place of the stored one. */
  readonly start?: T;
  /** Whether a write is announced to the hooks that follow the key, as `writeStored` does. */
  readonly announced?: boolean;
}

/** The page's copies of the settings its root holds: each read once, then kept here. */
export class HeldSettings {
  private readonly values = new Map<string, unknown>();
  private readonly listeners = new Set<() => void>();

  value<T>(setting: HeldSetting<T>): T {
    if (!this.values.has(setting.key)) {
      this.values.set(setting.key, "start" in setting ? setting.start : readStored(setting));
    }
    return this.values.get(setting.key) as T;
  }

  /** Changes the page's copy, then stores it; a storage failure is ignored. */
  set<T>(setting: HeldSetting<T>, value: T): void {
    this.values.set(setting.key, value);
    for (const listener of [...this.listeners]) listener();
    if (setting.announced) writeStored(setting, value);
    else storeSetting(setting, value);
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

/** The root's held settings, for every component below it. */
export const HeldSettingsContext = createContext<HeldSettings | null>(null);

/** A setting the root holds, with its setter; only below the root's `HeldSettingsContext`. */
export function useStoredSetting<T>(setting: HeldSetting<T>): [T, (value: T) => void] {
  const held = useContext(HeldSettingsContext);
  if (!held) throw new Error(`the setting ${setting.key} is held by a root that is not there`);
  const [, changed] = useReducer((n: number, _change: null) => n + 1, 0);
  useEffect(() => held.subscribe(() => changed(null)), [held]);
  const latest = useRef(setting);
  latest.current = setting;
  const set = useCallback((value: T) => held.set(latest.current, value), [held]);
  return [held.value(setting), set];
}
