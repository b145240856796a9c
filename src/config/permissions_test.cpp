/*
 * Pins down the command grants from both ends. The first test looks at the table that
 * grant_table() builds: its size, order, records and number of commands in each family. The second
 * asks the object from permissions() about single calls, which takes the same table through the
 * lookup, and expects a refusal for unknown commands, unknown windows and remote origins. A change
 * to the granted sets or to the window labels has to be matched by the numbers and lists here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "config/config.h"

namespace bw::config {
namespace {

TEST(Grants, TableHoldsEveryGrantForTheSixWindows) {
  auto table = grant_table();
  // The default sets hold 99 commands, process adds 1 and the second window set 6, which makes
  // 106; is_maximized is in both window sets and counts once, leaving 105.
  EXPECT_EQ(table.size(), 105u);
  // is_sorted accepts equal neighbours, so a command split over two entries would pass here; it
  // would show in the size and in the family counts instead.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) {
    return std::tie(a.family, a.command) < std::tie(b.family, b.command);
  }));
  std::map<std::string, int> per_family;
  // Vectors compare element by element, so these labels must stay in the sorted order that the
  // table uses.
  const std::vector<std::string> labels = {"hud", "lanes", "main", "minimap", "overlay", "scout"};
  for (const auto& grant : table) {
    ++per_family[grant.family];
    bool twice = grant.family == "window" && grant.command == "is_maximized";
    // Two records mean that two sets grant the command, and is_maximized is the only one for which
    // that holds.
    EXPECT_EQ(grant.records.size(), twice ? 2u : 1u) << grant.family << "|" << grant.command;
    for (const auto& record : grant.records) EXPECT_EQ(record.windows, labels);
  }
  // Comparing whole maps also catches a family that is missing or unexpected. The 33 of window are
  // 28 defaults plus the five commands that only the second set adds.
  EXPECT_EQ(per_family, (std::map<std::string, int>{{"app", 8},
                                                    {"autostart", 3},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"path", 8},
                                                    {"process", 1},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"updater", 4},
                                                    {"webview", 4},
                                                    {"window", 33}}));
}

TEST(Grants, AllowedAndRefusedCalls) {
  // A row holds the arguments of one `allows` call, in its order, and then the expected answer.
  // Most refusals change one thing in a call that would be allowed, such as "Main" for "main" or a
  // false `local`.
  struct Case {
    const char* family;
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  } cases[] = {
      // What the pages call through their host module.
      {"window", "set_size", "main", true, true},
      {"window", "minimize", "main", true, true},
      {"window", "toggle_maximize", "main", true, true},
      {"window", "is_maximized", "main", true, true},
      {"window", "close", "main", true, true},
      {"window", "start_dragging", "main", true, true},
      {"window", "scale_factor", "scout", true, true},
      {"window", "inner_size", "scout", true, true},
      {"window", "outer_size", "hud", true, true},
      {"window", "current_monitor", "lanes", true, true},
      {"window", "primary_monitor", "minimap", true, true},
      {"event", "listen", "hud", true, true},
      {"event", "unlisten", "hud", true, true},
      {"autostart", "is_enabled", "main", true, true},
      {"autostart", "enable", "main", true, true},
      {"autostart", "disable", "main", true, true},
      {"updater", "check", "main", true, true},
      {"updater", "download_and_install", "main", true, true},
      {"process", "restart", "main", true, true},
      // Every grant holds for every window alike.
      {"window", "set_size", "overlay", true, true},
      {"window", "start_dragging", "overlay", true, true},
      {"window", "internal_toggle_maximize", "overlay", true, true},
      {"menu", "set_as_help_menu_for_nsapp", "scout", true, true},
      // Outside the grant.
      {"process", "exit", "main", true, false},
      {"window", "set_position", "overlay", true, false},
      {"window", "set_always_on_top", "main", true, false},
      {"window", "set_ignore_cursor_events", "overlay", true, false},
      {"fs", "read_file", "main", true, false},
      {"windows", "set_size", "main", true, false},
      {"", "", "main", true, false},
      // A foreign window or origin.
      {"window", "set_size", "settings", true, false},
      {"window", "set_size", "Main", true, false},
      {"window", "set_size", "", true, false},
      {"window", "set_size", "main", false, false},
      {"process", "restart", "main", false, false},
  };
  // The namespace is needed because the new variable hides the function of the same name, even
  // within its own initialiser.
  auto permissions = config::permissions();
  for (const auto& c : cases) {
    EXPECT_EQ(permissions->allows(c.family, c.command, c.window, c.local), c.allowed)
        << c.family << "|" << c.command << " from " << c.window << (c.local ? "" : " (remote)");
  }
}

}  // namespace
}  // namespace bw::config
