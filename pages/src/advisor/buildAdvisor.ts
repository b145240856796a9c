// The in-game build advisor: one import for the roles, threat model, item scoring, purchase
// plan, slot options, starting items, skill order and lane board.
export { championIdOf, championOf } from "../shared/game/champions";
export { findActivePlayer } from "../shared/game/liveGame";
export * from "./items";
export * from "./threatModel";
export * from "./purchasePlan";
export * from "./buildAdvice";
export * from "./slotOptions";
export * from "./skillOrder";
export * from "./laneBoard";
export * from "./panelData";
export { roundScore } from "./numbers";
export { formatPercentHalfUp } from "../shared/ui/numberFormats";
