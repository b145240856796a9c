// The build panel's saved position, kept in "panel-position.json".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace bw::panel_pos {

struct SavedPos {
  std::uint32_t layout = 0;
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

// The file's text: an object of the five members in order, or an array of five integers, with
// optional blanks around it. Nothing for any other text.
std::optional<SavedPos> parse_saved_pos(std::string_view text);
// The written form: {"layout":3,"x":..,"y":..,"screen_w":..,"screen_h":..}, no whitespace.
std::string format_saved_pos(const SavedPos& pos);

class PanelPos {
 public:
  // Reads "panel-position.json" from the folder; any failure gives no saved position.
  static std::shared_ptr<PanelPos> load(const std::optional<std::filesystem::path>& folder);

  // The saved offset scaled to this monitor and clamped so the whole panel stays on it; nothing
  // when no restorable record is saved.
  std::optional<Offset> restore(std::int32_t screen_w, std::int32_t screen_h, std::int32_t panel_w,
                                std::int32_t panel_h) const;
  // Keeps the record in memory and writes the file (a fresh temporary file renamed over the old
  // one).
  void save(std::int32_t x, std::int32_t y, std::int32_t screen_w, std::int32_t screen_h);
  // Forgets the record and deletes the file.
  void reset();
  // The file follows the last save or reset. One caller at a time does the file work, for the
  // changes made meanwhile too, and no lock is held while it does: a caller that comes while the
  // file is being written only changes the record in memory and returns at once.

  std::optional<SavedPos> saved() const;
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  PanelPos(std::optional<std::filesystem::path> path, std::optional<SavedPos> saved)
      : path_(std::move(path)), saved_(saved) {}
  void change(std::optional<SavedPos> record);

  std::optional<std::filesystem::path> path_;
  mutable std::mutex mu_;  // guards the members below; never held across file work
  std::optional<SavedPos> saved_;
  std::uint64_t changes_ = 0;  // saves and resets so far
  std::uint64_t written_ = 0;  // how many of them the file follows
  bool writing_ = false;       // a caller is doing the file work
};

}  // namespace bw::panel_pos
