// The `config` argument of set_overlay_state, read with the argument reader's exact texts, and the
// command body that stores it.
#include <array>
#include <string_view>

#include "json/json.h"
#include "overlay/overlay.h"

namespace bw::overlay {

namespace {

using shell::Json;

// The fields in declared order, which is also the order of the array form. Every field but
// `itemsMode` is a switch.
struct Field {
  std::string_view name;
  bool OverlayConfig::*flag;
};
constexpr std::array<Field, 10> kFields = {{
    {"inGame", &OverlayConfig::in_game},
    {"itemsMode", nullptr},
    {"lanes", &OverlayConfig::lanes},
    {"scout", &OverlayConfig::scout},
    {"early", &OverlayConfig::early},
    {"lanesPreview", &OverlayConfig::lanes_preview},
    {"minimap", &OverlayConfig::minimap},
    {"minimapLeft", &OverlayConfig::minimap_left},
    {"hud", &OverlayConfig::hud},
    {"overlayPreview", &OverlayConfig::overlay_preview},
}};
constexpr std::size_t kFieldCount = kFields.size();

std::string unknown_variant(std::string_view name) {
  return "unknown variant `" + std::string(name) + "`, expected one of `tab`, `always`, `off`";
}

Result<ItemsMode> mode_named(std::string_view name) {
  if (name == "tab") return ItemsMode::Tab;
  if (name == "always") return ItemsMode::Always;
  if (name == "off") return ItemsMode::Off;
  return Err{unknown_variant(name)};
}

// Reads one field's value into the record.
Result<void> read_field(const Field& field, const Json& value, OverlayConfig& out) {
  if (!field.flag) {
    auto mode = read_items_mode(value);
    if (!mode) return Err{mode.error()};
    out.items_mode = *mode;
    return {};
  }
  auto flag = json::read_bool(value);
  if (!flag) return Err{flag.error()};
  out.*field.flag = *flag;
  return {};
}

std::optional<std::size_t> field_index(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (kFields[i].name == name) return i;
  }
  return std::nullopt;
}

// Keys are visited in ascending byte order (the parsed object's order); a missing field is
// reported only once every present field was read.
Result<OverlayConfig> read_object(const Json& object) {
  OverlayConfig config;
  std::array<bool, kFieldCount> seen{};
  for (const auto& [key, value] : object.items()) {
    auto index = field_index(key);
    if (!index) continue;
    if (auto read = read_field(kFields[*index], value, config); !read) return Err{read.error()};
    seen[*index] = true;
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!seen[i]) return Err{"missing field `" + std::string(kFields[i].name) + "`"};
  }
  return config;
}

Result<OverlayConfig> read_array(const Json& array) {
  OverlayConfig config;
  const std::size_t length = array.size();
  for (std::size_t i = 0; i < kFieldCount && i < length; ++i) {
    if (auto read = read_field(kFields[i], array[i], config); !read) return Err{read.error()};
  }
  if (length < kFieldCount) {
    return Err{"invalid length " + std::to_string(length) +
               ", expected struct OverlayConfig with 10 elements"};
  }
  if (length > kFieldCount) {
    return Err{"invalid length " + std::to_string(length) + ", expected fewer elements in array"};
  }
  return config;
}

}  // namespace

Result<ItemsMode> read_items_mode(const Json& value) {
  if (value.is_string()) return mode_named(value.get_ref<const std::string&>());
  if (!value.is_object()) return Err{json::invalid_type(value, "string or map")};
  if (value.size() != 1) return Err{"invalid value: map, expected map with a single key"};
  auto entry = value.begin();
  auto mode = mode_named(entry.key());
  if (!mode) return mode;
  if (!entry.value().is_null()) return Err{json::invalid_type(entry.value(), "unit")};
  return mode;
}

Result<OverlayConfig> read_overlay_config(const Json& value) {
  if (value.is_object()) return read_object(value);
  if (value.is_array()) return read_array(value);
  return Err{json::invalid_type(value, "struct OverlayConfig")};
}

void set_overlay_state(Overlays& overlays, const OverlayConfig& config) {
  overlays.update([&](OverlayState& s) {
    if (!config.in_game) s.hidden = false;
    s.config = config;
  });
}

}  // namespace bw::overlay
