// The purchase watcher: every 2 s during a game it counts the player's items in the whole-game
// snapshot and tells the build panel ("purchase") when a count rose.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "json/json.h"
#include "overlay/overlay.h"
#include "shell/clock.h"

namespace bw::overlay {

inline constexpr std::chrono::milliseconds kPurchaseInterval{2000};

// Item id -> count of the active player's items; consumables and slot 6 left out.
using ItemCounts = std::map<std::int64_t, std::int64_t>;

// The whole-game snapshot, or an error text.
using SnapshotSource = std::function<Result<shell::Json>()>;

// What the watcher reads of the whole-game snapshot: the active player's names, and each
// player's names and items (its id, count, slot and whether it is a consumable). A snapshot read
// with only these counts as the whole one does.
const json::Keep& purchase_fields();

// The active player's item counts, or nothing when the snapshot does not hold the player.
std::optional<ItemCounts> count_active_player_items(const shell::Json& snapshot);
// True when some id of `now` counts more than in `before` (a missing id counts 0).
bool items_increased(const ItemCounts& before, const ItemCounts& now);

// The watcher's baseline and one check over it.
class PurchaseWatcher {
 public:
  // Reads the snapshot only in a game with the build panel on; true when "purchase" is due.
  bool check(const OverlayConfig& config, const SnapshotSource& snapshot);

 private:
  std::optional<ItemCounts> baseline_;
};

// The watcher's body: never returns.
[[noreturn]] void purchase_watch_task(const std::shared_ptr<Overlays>& overlays,
                                      const shell::AppHandle& app, const SnapshotSource& snapshot,
                                      shell::Clock& clock);

}  // namespace bw::overlay
