import { describe, expect, it } from "vitest";
import { TierListTab } from "../../src/main/tierList";
import type { ChampionStatsRow } from "../../src/shared/stats/statsTypes";
import { act } from "preact/test-utils";
import { statsBaseUrl } from "../../src/shared/host/statsAddress";
import { tryAgainShownMs } from "../../src/shared/stats/tryAgain";
import {
  click,
  deferredAnswer,
  eachTestApart,
  segment,
  serveStats,
  settle,
  tabData,
} from "../support/tabs";

const tab = eachTestApart(Date.UTC(2026, 0, 1));

function row(championId: number, position: string, games: number, wins: number): ChampionStatsRow {
  return { championId, position, games, wins, winRate: wins / games, pickRate: 0.1, banRate: 0.04 };
}

/** Ahri mid, Lux support, an unknown champion, Zed mid: in score order. */
const mixed = [
  row(103, "MIDDLE", 1234, 700),
  row(99, "UTILITY", 500, 270),
  row(7777, "TOP", 400, 210),
  row(238, "MIDDLE", 300, 140),
];

const ok = (body: unknown) => ({ status: 200, body });

async function open(routes: Parameters<typeof serveStats>[1]) {
  const server = serveStats(statsBaseUrl(), routes);
  const page = tab.mount(<TierListTab data={tabData()} />);
  await settle();
  return { server, root: page.root };
}

const cells = (tr: Element) => [...tr.querySelectorAll("td")].map((td) => td.textContent);
const bodyRows = (root: HTMLElement) => [...root.querySelectorAll(".tier-table tbody tr")];
const headers = (root: HTMLElement) =>
  [...root.querySelectorAll(".tier-table th")].map((th) => th.textContent);

describe("TierListTab", () => {
  it("shows the ranked rows of all positions with places, tiers, rates and suffixes", async () => {
    const { root, server } = await open({
      "/api/health": ok({ queues: [] }),
      "/api/champions": ok({ champions: mixed, patch: "15.24" }),
    });
    expect(server.paths().sort()).toEqual(["/api/champions", "/api/health"]);
    expect(root.querySelector(".large-title p")?.textContent).toBe(
      "From games Brindleway has collected on patch 25.24",
    );
    expect(root.querySelector(".large-title .segmented")).toBeNull();
    expect(headers(root)).toEqual(["#", "Champion", "Tier", "Win", "Pick", "Ban", "Games"]);
    const trs = bodyRows(root);
    // The unknown champion keeps its place: Zed is fourth.
    expect(trs.map(cells)).toEqual([
      ["1", "Ahri · Mid", "S+", "57%", "10%", "4%", (1234).toLocaleString()],
      ["2", "Lux · Support", "S", "54%", "10%", "4%", "500"],
      ["4", "Zed · Mid", "B", "47%", "10%", "4%", "300"],
    ]);
    expect(trs[0].querySelector(".tier-badge")?.className).toBe("tier-badge t-Splus");
    expect(trs[0].querySelectorAll("td")[3].className).toBe("wr-up");
    expect(trs[2].querySelectorAll("td")[3].className).toBe("wr-down");
    const icon = trs[0].querySelector(".tier-champ img");
    expect(icon?.getAttribute("src")).toMatch(/\/cdn\/15\.22\.1\/img\/champion\/Ahri\.png$/);
    expect(icon?.getAttribute("alt")).toBe("");
  });

  it("asks for the chosen position, shows no suffix there, and drops a stale answer", async () => {
    const all = deferredAnswer();
    const { root, server } = await open({
      "/api/health": ok({ queues: [] }),
      "/api/champions": all.answer,
      "/api/champions?position=MIDDLE": ok({ champions: [row(238, "MIDDLE", 300, 200)] }),
    });
    expect(root.querySelector(".muted")?.textContent).toBe("Loading…");
    await click(segment(root, "Mid"));
    all.resolve({ champions: mixed });
    await settle();
    expect(server.paths()).toContain("/api/champions?position=MIDDLE");
    expect(bodyRows(root).map((tr) => cells(tr)[1])).toEqual(["Zed"]);
  });

  it("offers queues by health; ARAM hides positions and bans, then restores them", async () => {
    const { root, server } = await open({
      "/api/health": ok({ queues: [{ queue: 450, patch: "15.24", matches: 300 }] }),
      "/api/champions": ok({ champions: mixed, patches: ["15.23", "15.24"] }),
      "/api/champions?position=JUNGLE": ok({ champions: [row(99, "JUNGLE", 50, 40)] }),
      "/api/champions?queue=450": ok({ champions: [row(103, "NONE", 900, 500)] }),
    });
    expect(root.querySelector(".large-title p")?.textContent).toBe(
      "From games on patches 25.23 + 25.24: the new patch is still filling in",
    );
    const queues = [...root.querySelectorAll(".large-title .segmented button")];
    expect(queues.map((b) => b.textContent)).toEqual(["Ranked", "ARAM"]);
    await click(segment(root, "Jungle"));
    await click(segment(root, "ARAM"));
    expect(server.paths()).toContain("/api/champions?queue=450");
    expect(root.querySelector(".tier-roles")).toBeNull();
    expect(headers(root)).toEqual(["#", "Champion", "Tier", "Win", "Pick", "Games"]);
    expect(bodyRows(root).map(cells)).toEqual([["1", "Ahri", "S+", "56%", "10%", "900"]]);
    await click(segment(root, "Ranked"));
    expect(segment(root, "Jungle")?.getAttribute("aria-checked")).toBe("true");
    expect(bodyRows(root).map((tr) => cells(tr)[1])).toEqual(["Lux"]);
  });

  it("keeps the queues and says so, with a retry, while the service cannot be reached", async () => {
    let up = false;
    const answer = (body: unknown) => async () =>
      up ? new Response(JSON.stringify(body)) : new Response("", { status: 502 });
    const { root, server } = await open({
      "/api/health": answer({ queues: [] }),
      "/api/champions": answer({ champions: mixed, patch: "15.22" }),
    });
    expect(root.querySelector(".stats-unreachable p")?.textContent).toBe(
      "Could not reach the statistics service.",
    );
    expect(root.querySelector(".empty-state")).toBeNull();
    expect(root.textContent).not.toMatch(/Loading…|Not enough games/);
    // Every queue stays to choose from: which of them has games is unknown, not none.
    expect(
      [...root.querySelectorAll(".large-title .segmented button")].map((b) => b.textContent),
    ).toEqual(["Ranked", "Swiftplay", "ARAM"]);
    up = true;
    await click(root.querySelector(".stats-unreachable button"));
    await act(() => new Promise((done) => setTimeout(done, tryAgainShownMs)));
    await settle();
    expect(root.querySelector(".stats-unreachable")).toBeNull();
    expect(bodyRows(root).map((tr) => cells(tr)[1])).toEqual([
      "Ahri · Mid",
      "Lux · Support",
      "Zed · Mid",
    ]);
    expect(server.paths().filter((p) => p === "/api/health")).toHaveLength(2);
  });

  const subtitleOf = (root: HTMLElement) =>
    root.querySelector(".large-title p")?.textContent ?? null;

  it.each([
    ["down", { status: 502 }, null],
    ["empty", { status: 404 }, "From games Brindleway has collected on this patch"],
    [
      "ok",
      ok({ champions: mixed, patch: "15.22" }),
      "From games Brindleway has collected on patch 25.22",
    ],
  ])("with the service %s the subtitle names only games it has", async (_name, answer, text) => {
    const { root } = await open({ "/api/champions": answer });
    expect(subtitleOf(root)).toBe(text);
  });

  it("leaves the subtitle out when a later list cannot be fetched", async () => {
    let up = true;
    const answer = async () =>
      up
        ? new Response(JSON.stringify({ champions: mixed, patch: "15.22" }))
        : new Response("", { status: 502 });
    const { root } = await open({
      "/api/champions": answer,
      "/api/champions?position=JUNGLE": answer,
    });
    expect(subtitleOf(root)).toBe("From games Brindleway has collected on patch 25.22");
    up = false;
    await click(segment(root, "Jungle"));
    expect(root.querySelector(".stats-unreachable")).not.toBeNull();
    expect(subtitleOf(root)).toBeNull();
  });

  it("shows the empty state and 'this patch' when the statistics service has nothing", async () => {
    const { root } = await open({});
    expect(root.querySelector(".large-title p")?.textContent).toBe(
      "From games Brindleway has collected on this patch",
    );
    expect(root.querySelector(".large-title .segmented")).toBeNull();
    expect(root.querySelector(".empty-state h3")?.textContent).toBe("Not enough games yet");
    expect(root.querySelector(".empty-state p")?.textContent).toBe(
      "This list fills in as more matches are collected for this mode.",
    );
  });
});
