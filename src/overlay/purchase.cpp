#include "overlay/purchase.h"

#include <algorithm>
#include <limits>
#include <string>

namespace bw::overlay {

namespace {

using shell::Json;

// A JSON number written without fraction or exponent that fits a signed 64-bit integer.
std::optional<std::int64_t> integer(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json* find_player(const Json& players, const std::string& riot_id) {
  for (const auto& player : players) {
    const Json* id = member(player, "riotId");
    if (id && id->is_string() && id->get_ref<const std::string&>() == riot_id) return &player;
  }
  return nullptr;
}

void add_item(ItemCounts& counts, const Json& item) {
  const Json* consumable = member(item, "consumable");
  if (consumable && consumable->is_boolean() && consumable->get<bool>()) return;
  if (integer(member(item, "slot")) == 6) return;
  auto id = integer(member(item, "itemID"));
  if (!id) return;
  std::int64_t n = std::max<std::int64_t>(integer(member(item, "count")).value_or(1), 1);
  std::int64_t& total = counts[*id];
  // Saturates: absurd counts must not overflow.
  if (__builtin_add_overflow(total, n, &total)) total = std::numeric_limits<std::int64_t>::max();
}

}  // namespace

std::optional<ItemCounts> count_active_player_items(const Json& snapshot) {
  const Json* active = member(snapshot, "activePlayer");
  const Json* name = active ? member(*active, "riotId") : nullptr;
  if (!name || !name->is_string()) return std::nullopt;
  const Json* players = member(snapshot, "allPlayers");
  if (!players || !players->is_array()) return std::nullopt;
  const Json* player = find_player(*players, name->get_ref<const std::string&>());
  if (!player) return std::nullopt;
  const Json* items = member(*player, "items");
  if (!items || !items->is_array()) return std::nullopt;

  ItemCounts counts;
  for (const auto& item : *items) add_item(counts, item);
  return counts;
}

bool items_increased(const ItemCounts& before, const ItemCounts& now) {
  for (const auto& [id, count] : now) {
    auto it = before.find(id);
    if (count > (it == before.end() ? 0 : it->second)) return true;
  }
  return false;
}

bool PurchaseWatcher::check(const OverlayConfig& config, const SnapshotSource& snapshot) {
  if (!config.in_game || config.items_mode == ItemsMode::Off) {
    baseline_.reset();
    return false;
  }
  auto data = snapshot();
  if (!data) return false;
  auto counts = count_active_player_items(*data);
  if (!counts) return false;
  bool bought = baseline_ && items_increased(*baseline_, *counts);
  baseline_ = std::move(*counts);
  return bought;
}

void purchase_watch_task(const std::shared_ptr<Overlays>& overlays, const shell::AppHandle& app,
                         const SnapshotSource& snapshot, shell::Clock& clock) {
  PurchaseWatcher watcher;
  while (true) {
    clock.sleep_for(kPurchaseInterval);
    if (watcher.check(overlays->snapshot().config, snapshot)) {
      (void)app.emit("overlay", "purchase");
    }
  }
}

}  // namespace bw::overlay
