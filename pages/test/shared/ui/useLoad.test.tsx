import { describe, expect, it } from "vitest";
import { act } from "preact/test-utils";
import { renderHook, type HookHandle } from "../../renderHook";
import {
  useKeyed,
  useLoad,
  useMounted,
  type Keyed,
  type Loaded,
} from "../../../src/shared/ui/useLoad";

/** A load whose runs the test answers by hand, each run by its number. */
function handLoad() {
  const runs: { key: string; answer: (value: string) => void; fail: (error: Error) => void }[] = [];
  const loadFor = (key: string) => () =>
    new Promise<string>((answer, fail) => runs.push({ key, answer, fail }));
  return { runs, loadFor };
}

type Probe = HookHandle<{ key: string; on: boolean }, Loaded<string>>;

const settle = () => act(async () => {});

interface Case {
  name: string;
  keep?: boolean;
  /** Acts on the mounted hook, which starts with key "a". */
  steps: (hook: Probe, runs: ReturnType<typeof handLoad>["runs"]) => Promise<unknown>;
  /** What the hook shows afterwards: the value, "failed: <message>", or null. */
  shown: string | null;
  loading: boolean;
}

const cases: Case[] = [
  {
    name: "shows the answer for its keys",
    steps: async (_hook, runs) => runs[0].answer("A"),
    shown: "A",
    loading: false,
  },
  {
    name: "drops the answer of keys changed while it ran, and shows the new keys'",
    steps: async (hook, runs) => {
      hook.rerender({ key: "b", on: true });
      runs[0].answer("A");
      await settle();
      runs[1].answer("B");
    },
    shown: "B",
    loading: false,
  },
  {
    name: "waits for the new keys' answer after the old one came late",
    steps: async (hook, runs) => {
      hook.rerender({ key: "b", on: true });
      runs[0].answer("A");
    },
    shown: null,
    loading: true,
  },
  {
    name: "with keep, shows the earlier keys' answer until the new one comes",
    keep: true,
    steps: async (hook, runs) => {
      runs[0].answer("A");
      await settle();
      hook.rerender({ key: "b", on: true });
    },
    shown: "A",
    loading: true,
  },
  {
    name: "with keep, drops an answer for keys since changed again",
    keep: true,
    steps: async (hook, runs) => {
      runs[0].answer("A");
      await settle();
      hook.rerender({ key: "b", on: true });
      hook.rerender({ key: "c", on: true });
      runs[1].answer("B");
    },
    shown: "A",
    loading: true,
  },
  {
    name: "with keep, drops the answer of keys that now load nothing",
    keep: true,
    steps: async (hook, runs) => {
      runs[0].answer("A");
      await settle();
      void hook.current.retry();
      hook.rerender({ key: "b", on: false });
      runs[1].answer("A retried");
    },
    shown: "A",
    loading: false,
  },
  {
    name: "keeps a failure as its outcome",
    steps: async (_hook, runs) => runs[0].fail(new Error("down")),
    shown: "failed: down",
    loading: false,
  },
  {
    name: "a retry keeps the shown outcome until its own comes",
    steps: async (hook, runs) => {
      runs[0].fail(new Error("down"));
      await settle();
      void hook.current.retry();
    },
    shown: "failed: down",
    loading: false,
  },
  {
    name: "a retry's answer replaces a failure",
    steps: async (hook, runs) => {
      runs[0].fail(new Error("down"));
      await settle();
      void hook.current.retry();
      await settle();
      runs[1].answer("A again");
    },
    shown: "A again",
    loading: false,
  },
  {
    name: "a retry overtakes the run before it, whose later answer is dropped",
    steps: async (hook, runs) => {
      void hook.current.retry();
      await settle();
      runs[1].answer("retried");
      await settle();
      runs[0].answer("first");
    },
    shown: "retried",
    loading: false,
  },
  {
    name: "loads nothing without a load, and drops the answer of the one before",
    steps: async (hook, runs) => {
      hook.rerender({ key: "b", on: false });
      runs[0].answer("A");
    },
    shown: null,
    loading: false,
  },
];

describe("useLoad", () => {
  it.each(cases)("$name", async ({ keep, steps, shown, loading }) => {
    const { runs, loadFor } = handLoad();
    const hook = renderHook(
      ({ key, on }: { key: string; on: boolean }) =>
        useLoad(on ? loadFor(key) : null, [key], { keep }),
      { key: "a", on: true },
    );
    await steps(hook, runs);
    await settle();
    const { outcome } = hook.current;
    const text =
      outcome === null
        ? null
        : outcome.ok
          ? outcome.value
          : `failed: ${(outcome.error as Error).message}`;
    expect(text).toBe(shown);
    expect(hook.current.loading).toBe(loading);
    hook.unmount();
  });

  it("runs once per change of keys, not per render", async () => {
    const { runs, loadFor } = handLoad();
    const hook = renderHook(({ key }: { key: string }) => useLoad(loadFor(key), [key]), {
      key: "a",
    });
    hook.rerender({ key: "a" });
    hook.rerender({ key: "b" });
    hook.rerender({ key: "b" });
    await settle();
    expect(runs.map((r) => r.key)).toEqual(["a", "b"]);
    hook.unmount();
  });

  it("turns a load that throws at once into a failure", async () => {
    const hook = renderHook(
      () =>
        useLoad(() => {
          throw new Error("at once");
        }, []),
      {},
    );
    await settle();
    expect(hook.current.outcome).toEqual({ ok: false, error: new Error("at once") });
    hook.unmount();
  });

  it("gives a retry's outcome to its caller even after unmount", async () => {
    const { runs, loadFor } = handLoad();
    const hook = renderHook(() => useLoad(loadFor("a"), []), {});
    await settle();
    const retried = hook.current.retry();
    hook.unmount();
    runs[1].answer("late retry");
    await expect(retried).resolves.toEqual({ ok: true, value: "late retry" });
  });
});

describe("useKeyed", () => {
  const changes: {
    name: string;
    then: (hook: HookHandle<{ key: string }, Keyed>) => void;
    holds: boolean;
  }[] = [
    { name: "holds while nothing changed", then: () => undefined, holds: true },
    {
      name: "holds across a render with equal keys",
      then: (h) => h.rerender({ key: "a" }),
      holds: true,
    },
    { name: "ends when a key changes", then: (h) => h.rerender({ key: "b" }), holds: false },
    {
      name: "stays ended when the keys change back",
      then: (h) => {
        h.rerender({ key: "b" });
        h.rerender({ key: "a" });
      },
      holds: false,
    },
    { name: "ends at unmount", then: (h) => h.unmount(), holds: false },
  ];
  it.each(changes)("$name", ({ then, holds }) => {
    const hook = renderHook(({ key }: { key: string }) => useKeyed([key]), { key: "a" });
    const still = hook.current.begin();
    then(hook);
    expect(still()).toBe(holds);
  });

  it("gives a new version for each change of keys only", () => {
    const hook = renderHook(({ key }: { key: string }) => useKeyed([key]), { key: "a" });
    const versions = ["a", "a", "b", "a"].map((key) => {
      hook.rerender({ key });
      return hook.current.version;
    });
    expect(new Set(versions.slice(0, 2)).size).toBe(1);
    expect(new Set(versions).size).toBe(3);
    hook.unmount();
  });
});

describe("useMounted", () => {
  it("holds while mounted and not after", () => {
    const hook = renderHook(() => useMounted(), {});
    const mounted = hook.current;
    hook.rerender({});
    expect(hook.current).toBe(mounted);
    expect(mounted()).toBe(true);
    hook.unmount();
    expect(mounted()).toBe(false);
  });
});
