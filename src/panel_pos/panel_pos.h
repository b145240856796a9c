// The build panel's saved position, kept in "panel-position.json".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace bw::panel_pos {

struct SavedPos {
  std::string layout;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t screen_w = 0;
  std::int32_t screen_h = 0;
  bool operator==(const SavedPos&) const = default;
};

struct Offset {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Offset&) const = default;
};

class PanelPos {
 public:
  // Reads "panel-position.json" from the folder; any failure gives no saved position.
  static std::shared_ptr<PanelPos> load(const std::optional<std::filesystem::path>& folder);

  std::optional<Offset> restore(std::int32_t screen_w, std::int32_t screen_h, std::int32_t panel_w,
                                std::int32_t panel_h) const;
  void save(std::int32_t x, std::int32_t y, std::int32_t screen_w, std::int32_t screen_h);
  void reset();

  std::optional<SavedPos> saved() const;
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  PanelPos(std::optional<std::filesystem::path> path, std::optional<SavedPos> saved)
      : path_(std::move(path)), saved_(std::move(saved)) {}
  std::optional<std::filesystem::path> path_;
  mutable std::mutex mu_;
  std::optional<SavedPos> saved_;
};

}  // namespace bw::panel_pos
