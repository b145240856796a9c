// The grants of the shell's own commands to the six windows.
#include <algorithm>
#include <map>
#include <utility>

#include "config/config.h"

namespace bw::config {

namespace {

// One family with some of its commands. The views point at string literals, so copies of a set
// stay valid for the whole run. A family may appear in several sets.
struct CommandSet {
  std::string_view family;
  std::vector<std::string_view> commands;
};

// The shell's standard default sets of the families that the windows hold.
const std::vector<CommandSet>& default_sets() {
  // clang-format off
  static const std::vector<CommandSet> sets = {
      {"app",
       {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener",
        "remove_listener", "supports_multiple_windows"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
        "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text",
        "is_enabled", "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"}},
      {"path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
        "is_absolute"}},
      {"resources", {"close"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"window",
       {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
        "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused",
        "is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable",
        "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
        "monitor_from_point", "available_monitors", "cursor_position", "theme",
        "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"}},
      {"autostart", {"enable", "disable", "is_enabled"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  };
  // clang-format on
  return sets;
}

// What the application grants to its windows, in grant order. The core group stands for the
// default sets of the nine core families.
std::vector<CommandSet> application_grant() {
  // This is a copy, because the sets appended below must not change the shared static table.
  std::vector<CommandSet> grant = default_sets();  // the core group, start at login, updater
  grant.push_back({"process", {"restart"}});       // not exit
  // A second set for a family that the defaults already hold: five of these commands are new,
  // while is_maximized is granted twice and so ends up with two records.
  grant.push_back(
      {"window",
       {"close", "minimize", "set_size", "start_dragging", "toggle_maximize", "is_maximized"}});
  return grant;
}

std::vector<std::string> window_patterns() {
  std::vector<std::string> labels;
  for (const auto& w : windows()) labels.push_back(w.label);
  // Sorted, the labels no longer depend on the order in which windows() lists them: main, overlay,
  // lanes and so on become hud, lanes, main, minimap, overlay, scout.
  std::sort(labels.begin(), labels.end());
  return labels;
}

// Answers from a table that is fixed at construction. The lookup is a binary search, so the grants
// must arrive sorted by family and command with one entry for each pair, as grant_table() builds
// them; the constructor does not check this.
class GrantPermissions : public shell::Permissions {
 public:
  explicit GrantPermissions(std::vector<CommandGrant> grants) : grants_(std::move(grants)) {}

  bool allows(std::string_view family, std::string_view command, std::string_view window_label,
              bool local_origin) const override {
    // A remote origin is refused before the table is consulted, whatever the window or command.
    if (!local_origin) return false;
    auto it = std::lower_bound(grants_.begin(), grants_.end(), std::pair{family, command},
                               [](const CommandGrant& g, const auto& key) {
                                 // Pairs of views compare family first, then command, without
                                 // copying strings, in the same order as the map that built the
                                 // table.
                                 return std::pair<std::string_view, std::string_view>(
                                            g.family, g.command) < key;
                               });
    // lower_bound returns the place where the key would stand, even if it is absent: process|exit
    // lands on process|restart. Only this exact comparison turns that into a refusal.
    if (it == grants_.end() || it->family != family || it->command != command) return false;
    // One matching record is enough, so a command granted twice behaves like one granted once.
    // Labels match whole and by case.
    return std::any_of(it->records.begin(), it->records.end(), [&](const GrantRecord& r) {
      return std::find(r.windows.begin(), r.windows.end(), window_label) != r.windows.end();
    });
  }

 private:
  std::vector<CommandGrant> grants_;  // sorted by family, then command
};

}  // namespace

// Merges the sets into one entry for each family and command. The map does both jobs: it joins
// repeated commands and puts the entries in the order that the binary search in `allows` needs.
std::vector<CommandGrant> grant_table() {
  const auto patterns = window_patterns();
  std::map<std::pair<std::string, std::string>, CommandGrant> by_command;
  for (const auto& set : application_grant()) {
    for (auto command : set.commands) {
      auto key = std::pair{std::string(set.family), std::string(command)};
      // try_emplace leaves an existing entry alone, so the second window|is_maximized reaches the
      // first one's records and adds to them.
      auto it = by_command.try_emplace(key, CommandGrant{key.first, key.second, {}}).first;
      it->second.records.push_back({patterns});
    }
  }
  std::vector<CommandGrant> table;
  // The map is walked in ascending key order, so the table needs no sort of its own. The grants
  // hold their own copies of the names, and moving them out leaves the keys intact.
  for (auto& [key, grant] : by_command) table.push_back(std::move(grant));
  return table;
}

// Each call builds a new table, so a caller with many checks to make should keep the result.
std::shared_ptr<const shell::Permissions> permissions() {
  return std::make_shared<GrantPermissions>(grant_table());
}

}  // namespace bw::config
