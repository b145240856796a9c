#include "overlay/purchase.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// A text of the record that is a non-empty string, or nothing.
std::optional<std::string> text(const Json& record, const char* key) {
  const Json* value = member(record, key);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
    return std::nullopt;
  return value->get<std::string>();
}

// The player's Riot ID: `riotId`, else the game name and tag line joined by "#". The pages read
// the same rule (`riotIdOf` and `findActivePlayer` in pages/src/shared/game/liveGame.ts), and one
// table of the game's naming combinations tests both (pages/test/fixtures/live-identities.json).
std::optional<std::string> riot_id_of(const Json& player) {
  if (auto id = text(player, "riotId")) return id;
  auto name = text(player, "riotIdGameName");
  auto tag = text(player, "riotIdTagLine");
  if (name && tag) return *name + "#" + *tag;
  return std::nullopt;
}

// The names a player goes by: the summoner name, and the Riot ID when there is one.
std::vector<std::string> names_of(const Json& player) {
  std::vector<std::string> names;
  if (auto name = text(player, "summonerName")) names.push_back(std::move(*name));
  if (auto id = riot_id_of(player)) names.push_back(std::move(*id));
  return names;
}

std::string_view without_tag(std::string_view name) { return name.substr(0, name.find('#')); }

// The entry of `players` that is the active player. The Riot ID decides when both sides have
// one; otherwise the names, first as given, then without their "#tag" (the game has given the
// active player's name with its tag and everyone else's without). Letter case counts.
const Json* find_player(const Json& active, const Json& players) {
  const auto mine = names_of(active);
  if (mine.empty()) return nullptr;
  const auto my_riot_id = riot_id_of(active);
  auto first = [&](auto same) -> const Json* {
    for (const auto& player : players) {
      auto theirs = riot_id_of(player);
      if (my_riot_id && theirs) {
        if (*my_riot_id == *theirs) return &player;
        continue;
      }
      for (const auto& name : names_of(player))
        for (const auto& me : mine)
          if (same(me, name)) return &player;
    }
    return nullptr;
  };
  if (const Json* exact = first([](std::string_view a, std::string_view b) { return a == b; }))
    return exact;
  return first(
      [](std::string_view a, std::string_view b) { return without_tag(a) == without_tag(b); });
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

const json::Keep& purchase_fields() {
  using Keep = json::Keep;
  auto names = [](std::vector<Keep::Member> more) {
    std::vector<Keep::Member> members{
        {"summonerName", {}}, {"riotId", {}}, {"riotIdGameName", {}}, {"riotIdTagLine", {}}};
    for (auto& member : more) members.push_back(std::move(member));
    return Keep{std::move(members)};
  };
  static const Keep* fields = new Keep{{
      {"activePlayer", names({})},
      {"allPlayers",
       names({{"items", Keep{{{"itemID", {}}, {"count", {}}, {"slot", {}}, {"consumable", {}}}}}})},
  }};
  return *fields;
}

std::optional<ItemCounts> count_active_player_items(const Json& snapshot) {
  const Json* active = member(snapshot, "activePlayer");
  if (!active || !active->is_object()) return std::nullopt;
  const Json* players = member(snapshot, "allPlayers");
  if (!players || !players->is_array()) return std::nullopt;
  const Json* player = find_player(*active, *players);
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
