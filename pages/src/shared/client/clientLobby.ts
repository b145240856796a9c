// The League client's lobby picks in Swiftplay and Quickplay: the player's slots, and an option
// written into one of them (runes, and spells with Flash on the player's side).
import { orderSpells, type RuneOption } from "./clientRunes";
import { errorText, isMissingEndpoint, lcuRequest, serialQueue } from "./clientRequest";
import { isRecord } from "../basics/records";

/** A lobby pick slot of the client's; only `perks`, `spell1` and `spell2` are written. */
export interface LobbySlot {
  championId?: number;
  positionPreference?: string;
  perks?: unknown;
  spell1?: number;
  spell2?: number;
  [key: string]: unknown;
}

export interface LobbyPicks {
  queueId: number;
  slots: LobbySlot[];
}

export const lobbyPickQueues: readonly number[] = [480, 490];
/** More picks than a lobby gives a player: a longer list of slots is shown cut to this (and
 * written back whole). */
export const maxLobbySlots = 5;
export const playerSlotPaths: readonly string[] = [
  "/lol-lobby/v1/lobby/members/localMember/player-slots",
  "/lol-lobby/v2/lobby/members/localMember/player-slots",
];

const pickGoneText = "That pick isn't in the lobby any more.";

const runLobbyWrite = serialQueue();

interface Lobby {
  gameConfig?: { queueId?: number };
  localMember?: { playerSlots?: LobbySlot[] };
}

/** The Swiftplay or Quickplay lobby's queue and the local member's slots exactly as the client
 * holds them; null for another lobby or none. */
async function readLobbySlots(): Promise<{ queueId: number; slots: unknown[] } | null> {
  const lobby = await lcuRequest<Lobby | null>("GET", "/lol-lobby/v2/lobby").catch(() => null);
  if (typeof lobby !== "object" || lobby === null) return null;
  const queueId = lobby.gameConfig?.queueId;
  if (typeof queueId !== "number" || !lobbyPickQueues.includes(queueId)) return null;
  const slots: unknown = lobby.localMember?.playerSlots;
  return { queueId, slots: Array.isArray(slots) ? slots : [] };
}

/** The player's lobby pick slots in the Swiftplay and Quickplay queues; null elsewhere. */
export async function getLobbyPicks(): Promise<LobbyPicks | null> {
  const lobby = await readLobbySlots();
  if (!lobby) return null;
  // A slot that is no record is a pick the page cannot read: it is shown as one not yet chosen.
  const shown = lobby.slots.slice(0, maxLobbySlots);
  return { queueId: lobby.queueId, slots: shown.map((slot) => (isRecord(slot) ? slot : {})) };
}

function parsePerks(perks: unknown): Record<string, unknown> {
  if (isRecord(perks)) return perks;
  if (typeof perks !== "string" || perks.trim() === "") return {};
  try {
    const parsed: unknown = JSON.parse(perks);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

/** The slot with the option's runes and, when it has two, its spells. */
function withPick(slot: LobbySlot, option: RuneOption): LobbySlot {
  const perks = {
    ...parsePerks(slot.perks),
    perkIds: option.perkIds,
    perkStyle: option.primaryStyleId,
    perkSubStyle: option.subStyleId,
  };
  const next: LobbySlot = { ...slot, perks: isRecord(slot.perks) ? perks : JSON.stringify(perks) };
  if (option.spellIds.length >= 2) {
    const current = slot.spell1 ?? 0;
    [next.spell1, next.spell2] = orderSpells(option.spellIds[0], option.spellIds[1], current);
  }
  return next;
}

async function setLobbyPickNow(
  slotIndex: number,
  option: RuneOption,
  championId: number | undefined,
): Promise<void> {
  const lobby = await readLobbySlots();
  const slot: unknown = lobby?.slots[slotIndex];
  if (!lobby || !isRecord(slot)) throw new Error(pickGoneText);
  // The player may have changed the pick since the page was chosen: those runes are not for it.
  if (championId !== undefined && slot.championId !== championId) throw new Error(pickGoneText);
  // Every slot goes back, the other ones as the client gave them, however many there are.
  const slots = lobby.slots.map((other, i) => (i === slotIndex ? withPick(slot, option) : other));
  let lastError: unknown;
  for (const path of playerSlotPaths) {
    try {
      await lcuRequest("PUT", path, slots);
      return;
    } catch (error) {
      if (!isMissingEndpoint(error)) throw error;
      lastError = error;
    }
  }
  throw new Error(`League didn't accept the pick update (${errorText(lastError)}).`);
}

/**
 * Writes the option into one lobby pick slot; with `championId`, only while the slot still holds
 * that champion. Lobby-pick writes run one at a time, since each writes back the whole lobby.
 */
export function setLobbyPick(
  slotIndex: number,
  option: RuneOption,
  championId?: number,
): Promise<void> {
  return runLobbyWrite(() => setLobbyPickNow(slotIndex, option, championId));
}
