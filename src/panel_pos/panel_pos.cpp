#include "panel_pos/panel_pos.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/files.h"

namespace bw::panel_pos {

namespace {

using Json = nlohmann::json;

constexpr std::uint32_t kLayout = 3;
// The record is some 70 bytes; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::array<const char*, 5> kKeys = {"layout", "x", "y", "screen_w", "screen_h"};

// A JSON integer (no fraction, no exponent) within [min, max].
std::optional<std::int64_t> integer_in(const Json& value, std::int64_t min, std::int64_t max) {
  std::int64_t n = 0;
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(max)) return std::nullopt;
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (n < min || n > max) return std::nullopt;
  return n;
}

// The five values in field order.
std::optional<SavedPos> from_fields(const std::array<const Json*, 5>& fields) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  auto layout = integer_in(*fields[0], 0, std::numeric_limits<std::uint32_t>::max());
  std::array<std::int32_t, 4> rest{};
  for (std::size_t i = 0; i < rest.size(); ++i) {
    auto n = integer_in(*fields[i + 1], kMin, kMax);
    if (!n) return std::nullopt;
    rest[i] = static_cast<std::int32_t>(*n);
  }
  if (!layout) return std::nullopt;
  return SavedPos{static_cast<std::uint32_t>(*layout), rest[0], rest[1], rest[2], rest[3]};
}

std::optional<SavedPos> from_json(const Json& value) {
  std::array<const Json*, 5> fields{};
  if (value.is_array()) {
    if (value.size() != fields.size()) return std::nullopt;
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = &value[i];
  } else if (value.is_object()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      auto it = value.find(kKeys[i]);
      if (it == value.end()) return std::nullopt;
      fields[i] = &*it;
    }
  } else {
    return std::nullopt;
  }
  return from_fields(fields);
}

}  // namespace

std::optional<SavedPos> parse_saved_pos(std::string_view text) {
  // A byte order mark is not one of the blanks allowed around the value.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  // A member given twice at the top level makes the text invalid; the parsed object would
  // silently keep the last one.
  bool repeated = false;
  std::array<bool, 5> seen{};
  auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth != 1 || event != Json::parse_event_t::key) return true;
    auto key = std::find(kKeys.begin(), kKeys.end(), parsed.get_ref<const std::string&>());
    if (key != kKeys.end()) {
      bool& was_seen = seen[static_cast<std::size_t>(key - kKeys.begin())];
      repeated = repeated || was_seen;
      was_seen = true;
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), watch_keys, false);
  if (value.is_discarded() || repeated) return std::nullopt;
  return from_json(value);
}

std::string format_saved_pos(const SavedPos& pos) {
  return "{\"layout\":" + std::to_string(pos.layout) + ",\"x\":" + std::to_string(pos.x) +
         ",\"y\":" + std::to_string(pos.y) + ",\"screen_w\":" + std::to_string(pos.screen_w) +
         ",\"screen_h\":" + std::to_string(pos.screen_h) + "}";
}

std::shared_ptr<PanelPos> PanelPos::load(const std::optional<std::filesystem::path>& folder) {
  std::optional<std::filesystem::path> path;
  std::optional<SavedPos> saved;
  if (folder) {
    path = *folder / "panel-position.json";
    // Only a regular file of a sensible size is read: a directory, a FIFO or a device in its
    // place counts as no saved position.
    if (auto text = base::read_regular_file(*path, kMaxFileBytes)) saved = parse_saved_pos(*text);
  }
  return std::shared_ptr<PanelPos>(new PanelPos(std::move(path), saved));
}

namespace {

// One axis of restore: the offset scaled to the new screen, clamped to [0, screen - panel]. All
// in 64 bits, so an absurd record clamps instead of wrapping.
std::int32_t scale_axis(std::int32_t saved, std::int32_t saved_screen, std::int32_t screen,
                        std::int32_t panel) {
  std::int64_t scaled = std::int64_t{saved} * screen / saved_screen;
  std::int64_t limit = std::clamp<std::int64_t>(std::int64_t{screen} - panel, 0,
                                                std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 0, limit));
}

}  // namespace

std::optional<Offset> PanelPos::restore(std::int32_t screen_w, std::int32_t screen_h,
                                        std::int32_t panel_w, std::int32_t panel_h) const {
  std::lock_guard lock(mu_);
  if (!saved_ || saved_->layout != kLayout || saved_->screen_w <= 0 || saved_->screen_h <= 0) {
    return std::nullopt;
  }
  return Offset{scale_axis(saved_->x, saved_->screen_w, screen_w, panel_w),
                scale_axis(saved_->y, saved_->screen_h, screen_h, panel_h)};
}

void PanelPos::save(std::int32_t x, std::int32_t y, std::int32_t screen_w, std::int32_t screen_h) {
  change(SavedPos{kLayout, x, y, screen_w, screen_h});
}

void PanelPos::reset() { change(std::nullopt); }

void PanelPos::change(std::optional<SavedPos> record) {
  {
    std::lock_guard lock(mu_);
    saved_ = record;
    ++changes_;
    // Whoever writes the file now writes this change too, once done with the one before.
    if (!path_ || writing_) return;
    writing_ = true;
  }
  while (true) {
    std::optional<SavedPos> wanted;
    std::uint64_t change = 0;
    {
      std::lock_guard lock(mu_);
      if (written_ == changes_) {
        writing_ = false;
        return;
      }
      wanted = saved_;
      change = changes_;
    }
    std::error_code ec;
    if (wanted) {
      std::filesystem::create_directories(path_->parent_path(), ec);
      base::write_file_atomically(*path_, format_saved_pos(*wanted));
    } else {
      std::filesystem::remove(*path_, ec);
    }
    std::lock_guard lock(mu_);
    written_ = change;
  }
}

std::optional<SavedPos> PanelPos::saved() const {
  std::lock_guard lock(mu_);
  return saved_;
}

}  // namespace bw::panel_pos
