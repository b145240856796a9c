// One full build advice and one build-panel poll timed inside JavaScriptCore itself, with the
// engine options the program gives its pages (bench/jsc_advice_bench.cpp runs the bundle; see
// bench/README.md). The engine's bare context has no structuredClone, which the fixtures use.
import {
  buildAdvice,
  buildPanelData,
  findActivePlayer,
  panelBasis,
  statsBlend,
} from "../src/advisor/buildAdvisor";
import {
  championDetail,
  midGame,
  slotOptions,
  staticDataOf,
} from "../test/fixtures/advisorFixtures";

declare global {
  var adviceTimes: (items: string, champions: string, runs: number) => string;
}

globalThis.structuredClone ??= <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

/** Milliseconds per call, as JSON: the mean over `runs` after as many runs to warm up. */
globalThis.adviceTimes = (items, champions, runs) => {
  const data = staticDataOf(JSON.parse(items).data, JSON.parse(champions).data);
  const live = midGame();
  const blend = statsBlend(championDetail());
  const stats = { slot: slotOptions(), detail: championDetail() };
  const user = findActivePlayer(live)!;
  const tasks: Record<string, () => unknown> = {
    advice: () => buildAdvice(live, data, 4, blend, "Zed"),
    panel: () =>
      buildPanelData(
        live,
        data,
        panelBasis(live, data, user, data.champions.Ahri, "Zed"),
        "general",
        stats,
        [],
      ),
  };
  const out: Record<string, number> = {};
  for (const [name, task] of Object.entries(tasks)) {
    for (let i = 0; i < runs; i++) task();
    const start = Date.now();
    for (let i = 0; i < runs; i++) task();
    out[name] = (Date.now() - start) / runs;
  }
  return JSON.stringify(out);
};
