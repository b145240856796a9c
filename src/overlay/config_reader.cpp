// The `config` argument of set_overlay_state, read with the argument reader's exact texts, and the
// command body that stores it.
#include <array>
#include <string_view>

#include "json/json.h"
#include "overlay/overlay.h"

namespace bw::overlay {

namespace {

using json::Json;

// The fields in declared order, which is also the order of the array form.
constexpr std::array<json::RecordField<OverlayConfig>, 10> kFields = {{
    {"inGame", json::read_member<&OverlayConfig::in_game, json::read_bool>},
    {"itemsMode", json::read_member<&OverlayConfig::items_mode, read_items_mode>},
    {"lanes", json::read_member<&OverlayConfig::lanes, json::read_bool>},
    {"scout", json::read_member<&OverlayConfig::scout, json::read_bool>},
    {"early", json::read_member<&OverlayConfig::early, json::read_bool>},
    {"lanesPreview", json::read_member<&OverlayConfig::lanes_preview, json::read_bool>},
    {"minimap", json::read_member<&OverlayConfig::minimap, json::read_bool>},
    {"minimapLeft", json::read_member<&OverlayConfig::minimap_left, json::read_bool>},
    {"hud", json::read_member<&OverlayConfig::hud, json::read_bool>},
    {"overlayPreview", json::read_member<&OverlayConfig::overlay_preview, json::read_bool>},
}};

// The text is shown in full for names such as `Tab` and `never`, and the tests compare it
// character for character.
std::string unknown_variant(std::string_view name) {
  return "unknown variant `" + std::string(name) + "`, expected one of `tab`, `always`, `off`";
}

// The match is exact and case-sensitive, so `tab` gives ItemsMode::Tab while `Tab` ends in the
// error.
Result<ItemsMode> mode_named(std::string_view name) {
  if (name == "tab") return ItemsMode::Tab;
  if (name == "always") return ItemsMode::Always;
  if (name == "off") return ItemsMode::Off;
  return Err{unknown_variant(name)};
}

}  // namespace

// Takes either a bare string or an object with one key whose value is null, so "off" and
// {"off":null} both give ItemsMode::Off.
Result<ItemsMode> read_items_mode(const Json& value) {
  if (value.is_string()) return mode_named(value.get_ref<const std::string&>());
  if (!value.is_object()) return Err{json::invalid_type(value, "string or map")};
  // This check must come before begin() is used: an empty object has no first entry to read.
  if (value.size() != 1) return Err{"invalid value: map, expected map with a single key"};
  auto entry = value.begin();
  // The name is judged before its content, so {"never":1} reports the unknown variant and
  // {"tab":1} reports the integer.
  auto mode = mode_named(entry.key());
  if (!mode) return mode;
  if (!entry.value().is_null()) return Err{json::invalid_type(entry.value(), "unit")};
  return mode;
}

Result<OverlayConfig> read_overlay_config(const Json& value) {
  return json::read_record(value, "struct OverlayConfig", kFields);
}

void set_overlay_state(Overlays& overlays, const OverlayConfig& config) {
  overlays.update([&](OverlayState& s) {
    // A config with in_game off also lifts the hide switch, while one with it on leaves the switch
    // as it was. Both writes happen inside one update(), under its lock, so no snapshot sees the
    // new config with the old switch.
    if (!config.in_game) s.hidden = false;
    s.config = config;
  });
}

}  // namespace bw::overlay
