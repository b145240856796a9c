// The lobby-pick editor's texts and rules: the names of a position preference and of the queue,
// the position the statistics are asked for and a slot's champion key.
import type { LobbySlot } from "../shared/client/clientLobby";

const positionNames: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jungle",
  MIDDLE: "Mid",
  BOTTOM: "Bot",
  UTILITY: "Support",
  FILL: "Fill",
  UNSELECTED: "Any role",
};

/** The label of a pick's position preference. */
export function positionPreferenceName(preference: unknown): string {
  return typeof preference === "string" && Object.hasOwn(positionNames, preference)
    ? positionNames[preference]
    : "Any role";
}

const queueNames: Readonly<Record<number, string>> = { 480: "Swiftplay", 490: "Quickplay" };

export function lobbyQueueName(queueId: number): string {
  return Object.hasOwn(queueNames, queueId) ? queueNames[queueId] : "This mode";
}

/** The position to ask statistics for; none (all positions) for fill or no choice. */
export function statsPosition(preference: unknown): string | undefined {
  if (typeof preference !== "string" || preference === "") return undefined;
  return preference === "FILL" || preference === "UNSELECTED" ? undefined : preference;
}

/** A slot's champion key; 0 while none is chosen (or the field is not a key). */
export function championKeyOf(slot: LobbySlot): number {
  const key = slot.championId;
  return typeof key === "number" && Number.isSafeInteger(key) && key > 0 ? key : 0;
}
