// brindleway.exe itself under wine, in the test run's own wine prefix (its own profile folders):
// the one instance, its windows, the hand-over of a later launch and its end when asked.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "shell/core/single_instance_win32.h"
#include "shell/system.h"
#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

using testing::Child;
using testing::eventually;

constexpr const char* kIdentifier = "app.thornmere.brindleway";

std::filesystem::path program() { return testing::own_folder() / "brindleway.exe"; }

struct Found {
  HWND window;
  std::string title;
};

// The top-level windows of a process, hidden ones too, with their titles.
std::vector<Found> windows_of(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<Found> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid) return TRUE;
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        s->found.push_back({window, text::narrow(title)});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::set<std::string> titles(const std::vector<Found>& found) {
  std::set<std::string> out;
  for (const auto& f : found) out.insert(f.title);
  return out;
}

std::string testing_names(const std::vector<Found>& found) {
  std::string out;
  for (const auto& f : found) out += "\"" + f.title + "\" ";
  return out;
}

std::set<std::string> configured_titles() {
  std::set<std::string> out;
  for (const auto& window : config::windows()) out.insert(window.title);
  return out;
}

HWND main_window(DWORD pid) {
  std::string title;
  for (const auto& window : config::windows()) {
    if (window.label == "main") title = window.title;
  }
  for (const auto& f : windows_of(pid)) {
    if (f.title == title) return f.window;
  }
  return nullptr;
}

// The text that stands in the main window in place of its page, if any.
std::string message_in(HWND window) {
  std::string out;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::string*>(param) += text::narrow(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path log_file() {
  auto base = xdg_data_home();
  return base ? *base / kIdentifier / "logs" / "brindleway.log" : std::filesystem::path();
}

bool instance_held() {
  auto names = instance_names(kIdentifier);
  if (!names) return false;
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, names->mutex.c_str());
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(program())) << program();
    ASSERT_FALSE(instance_held()) << "another Brindleway runs in this wine prefix";
  }
};

TEST_F(Program, StartsAsTheOneInstanceWithItsWindowsAndEndsWhenItsMainWindowIsClosed) {
  Child first(program(), {L"--hidden"});
  ASSERT_TRUE(first.started());
  // The configured windows, beside what Windows and the tray add (input method, the tray's own).
  const auto expected = configured_titles();
  const auto has_them = [&] {
    const auto found = titles(windows_of(first.pid()));
    return std::includes(found.begin(), found.end(), expected.begin(), expected.end());
  };
  ASSERT_TRUE(eventually(has_them)) << "its windows: " << testing_names(windows_of(first.pid()));
  EXPECT_TRUE(instance_held());
  const HWND main = main_window(first.pid());
  ASSERT_NE(main, nullptr);
  // Started hidden: no window shows until the player asks for one.
  EXPECT_FALSE(IsWindowVisible(main));
  // No WebView2 runtime under wine: the main window says what is missing and how to mend it,
  // and the log says why, at once (the loader's failure comes with no callback to wait for).
  EXPECT_TRUE(eventually([&] {
    return message_in(main).find("Microsoft Edge WebView2 Runtime is missing") != std::string::npos;
  })) << message_in(main);
  EXPECT_NE(message_in(main).find("Install the WebView2 Runtime from Microsoft, then start "
                                  "Brindleway again."),
            std::string::npos);
  // The start line first, then what is missing.
  EXPECT_TRUE(eventually([] {
    const std::string log = read_file(log_file());
    const auto started = log.rfind("Brindleway 1.6.0 started");
    const auto missing = log.rfind("ERROR");
    return started != std::string::npos && missing != std::string::npos && missing > started &&
           log.find("WebView2 Runtime is missing", missing) != std::string::npos;
  })) << read_file(log_file());
  // In a frame of the system's, with a way out.
  EXPECT_NE(GetWindowLongPtrW(main, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_NE(message_in(main).find("Quit"), std::string::npos);

  // Closing the main window ends the program while close-to-tray is off, as it is at first.
  ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  const auto code = first.wait(std::chrono::seconds(30));
  ASSERT_TRUE(code.has_value()) << "still running after its main window was closed";
  EXPECT_EQ(*code, 0u);
  EXPECT_TRUE(eventually([] { return !instance_held(); }));
}

TEST_F(Program, ALaterLaunchHandsOverToTheRunningOneAndEnds) {
  Child first(program(), {L"--hidden"});
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(eventually([&] { return main_window(first.pid()) != nullptr && instance_held(); }));
  const HWND main = main_window(first.pid());
  EXPECT_FALSE(IsWindowVisible(main));

  Child later(program(), {});
  ASSERT_TRUE(later.started());
  const auto code = later.wait(std::chrono::seconds(30));
  ASSERT_TRUE(code.has_value()) << "the later launch did not end";
  EXPECT_EQ(*code, 0u);
  // The running instance brings its main window forward, and keeps running.
  EXPECT_TRUE(eventually([&] { return IsWindowVisible(main) != FALSE; }));
  EXPECT_FALSE(first.wait(std::chrono::milliseconds(0)).has_value());
  EXPECT_TRUE(windows_of(later.pid()).empty());

  ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  EXPECT_TRUE(first.wait(std::chrono::seconds(30)).has_value());
}

// The installer's end request (what the package's own action sends before it replaces the files):
// the running instance ends without showing anything, and the asker hears that it ended; with no
// instance the request finds nothing to end.
TEST_F(Program, TheInstallersEndRequestEndsTheRunningOneWithoutShowingIt) {
  Child first(program(), {L"--hidden"});
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(eventually([&] { return main_window(first.pid()) != nullptr && instance_held(); }));
  const HWND main = main_window(first.pid());

  const auto ended = end_running_instance(kIdentifier, std::chrono::seconds(30));
  ASSERT_TRUE(ended) << ended.error();
  EXPECT_EQ(*ended, EndOutcome::Ended);
  const auto code = first.wait(std::chrono::seconds(0));
  ASSERT_TRUE(code.has_value()) << "the instance still runs after it was asked to end";
  EXPECT_EQ(*code, 0u);
  EXPECT_FALSE(instance_held());
  EXPECT_FALSE(IsWindow(main) && IsWindowVisible(main));

  const auto none = end_running_instance(kIdentifier, std::chrono::seconds(1));
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, EndOutcome::NoneRan);
}

TEST_F(Program, OverTheStandInRuntimeEachWindowShowsItsPageAndNothingIsLeftAtItsEnd) {
  const auto folder = testing::own_folder() / "standin";
  testing::TempFolder temp;
  const auto journal = temp.path() / "journal.jsonl";
  SetEnvironmentVariableW(L"BW_STANDIN_JOURNAL", journal.c_str());
  Child first(folder / "brindleway.exe", {L"--hidden"});
  SetEnvironmentVariableW(L"BW_STANDIN_JOURNAL", nullptr);
  ASSERT_TRUE(first.started());
  auto lines = [&] {
    std::vector<nlohmann::json> out;
    std::istringstream in(read_file(journal));
    for (std::string line; std::getline(in, line);) {
      out.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return out;
  };
  auto loaded = [&] {
    std::set<std::string> out;
    for (const auto& line : lines()) {
      if (line.contains("loaded") && line["answer"].is_object() &&
          line["answer"]["status"] == 200) {
        out.insert(line["loaded"].get<std::string>());
      }
    }
    return out;
  };
  const auto expected = configured_titles();
  ASSERT_TRUE(eventually([&] { return loaded() == expected; })) << read_file(journal);
  for (const auto& line : lines()) {
    if (!line.contains("loaded")) continue;
    SCOPED_TRACE(line.dump());
    const auto& headers = line["answer"]["headers"];
    EXPECT_EQ(headers.value("Content-Type", "").substr(0, 9), "text/html");
    // The built pages' policy: their scripts by hash.
    EXPECT_NE(headers.value("Content-Security-Policy", "").find("script-src 'self' 'sha256-"),
              std::string::npos);
    EXPECT_GT(line["answer"]["body"].get<int>(), 0);
  }
  const HWND main = main_window(first.pid());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(message_in(main), "");
  ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  ASSERT_TRUE(first.wait(std::chrono::seconds(30)).has_value());
  bool ended = false;
  for (const auto& line : lines()) {
    if (line.contains("not_modelled")) ADD_FAILURE() << "not modelled: " << line["not_modelled"];
    if (line.contains("alive_at_exit")) {
      ended = true;
      EXPECT_EQ(line["alive_at_exit"], 0) << "runtime objects still held at the end";
    }
  }
  EXPECT_TRUE(ended) << read_file(journal);
}

// A later launch, after the player mended what was missing, shows the pages in the running one.
TEST_F(Program, ALaterLaunchTriesThePagesAgain) {
  testing::TempFolder temp;
  const auto copy = temp.path() / "brindleway.exe";
  std::filesystem::copy_file(program(), copy);
  const auto journal = temp.path() / "journal.jsonl";
  SetEnvironmentVariableW(L"BW_STANDIN_JOURNAL", journal.c_str());
  Child first(copy, {L"--hidden"});
  SetEnvironmentVariableW(L"BW_STANDIN_JOURNAL", nullptr);
  ASSERT_TRUE(first.started());
  HWND main = nullptr;
  ASSERT_TRUE(eventually([&] {
    main = main_window(first.pid());
    return main && message_in(main).find("WebView2Loader.dll, one of Brindleway's own files") !=
                       std::string::npos;
  })) << (main ? message_in(main) : "no main window");
  EXPECT_NE(message_in(main).find("Reinstall Brindleway"), std::string::npos);

  // The loader is back; the player starts Brindleway again.
  std::filesystem::copy_file(testing::own_folder() / "standin" / "WebView2Loader.dll",
                             temp.path() / "WebView2Loader.dll");
  Child later(copy, {});
  ASSERT_TRUE(later.started());
  const auto code = later.wait(std::chrono::seconds(30));
  ASSERT_TRUE(code.has_value()) << "the later launch did not end";
  EXPECT_EQ(*code, 0u);
  const auto pages = [&] {
    std::set<std::string> out;
    std::istringstream in(read_file(journal));
    for (std::string line; std::getline(in, line);) {
      auto json = nlohmann::json::parse(line, nullptr, false);
      if (json.contains("loaded") && json["answer"].is_object() &&
          json["answer"]["status"] == 200) {
        out.insert(json["loaded"].get<std::string>());
      }
    }
    return out;
  };
  EXPECT_TRUE(eventually([&] { return pages() == configured_titles(); })) << read_file(journal);
  EXPECT_TRUE(eventually([&] { return message_in(main).empty(); })) << message_in(main);
  EXPECT_TRUE(IsWindowVisible(main));
  ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  EXPECT_TRUE(first.wait(std::chrono::seconds(30)).has_value());
}

// The start refreshes the start-at-login entry only while it is on: an entry the player turned
// off in Windows' settings is left as it is, the player's mark too.
TEST_F(Program, TheStartLeavesAStartupEntryThePlayerTurnedOffAlone) {
  constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  constexpr const wchar_t* kApprovedKey =
      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
  const std::wstring stale = L"\"C:\\Old\\brindleway.exe\" --hidden";
  auto set = [](const wchar_t* key, DWORD type, const void* data, DWORD size) {
    HKEY opened = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                    nullptr);
    RegSetValueExW(opened, L"Thorn Mere", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
  };
  auto run_value = [&] {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Thorn Mere", RRF_RT_REG_SZ, nullptr, data, &size);
    return std::wstring(data);
  };
  struct Case {
    const char* what;
    std::optional<BYTE> mark;
    bool refreshed;
  };
  const Case cases[] = {{"turned off by the player", BYTE{0x03}, false},
                        {"on", std::nullopt, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set(kRunKey, REG_SZ, stale.c_str(), static_cast<DWORD>((stale.size() + 1) * sizeof(wchar_t)));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere");
    if (c.mark) {
      BYTE approved[12] = {*c.mark};
      set(kApprovedKey, REG_BINARY, approved, sizeof approved);
    }
    Child first(program(), {L"--hidden"});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(eventually([&] { return main_window(first.pid()) != nullptr && instance_held(); }));
    // The setup hook has run once the tray is there; give its refresh a moment beside it.
    const std::wstring refreshed = L"\"" + program().wstring() + L"\" --hidden";
    if (c.refreshed) {
      EXPECT_TRUE(eventually([&] { return run_value() == refreshed; }))
          << text::narrow(run_value());
    } else {
      Sleep(1500);
      EXPECT_EQ(run_value(), stale);
      BYTE kept[12] = {};
      DWORD size = sizeof kept;
      EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere", RRF_RT_REG_BINARY,
                             nullptr, kept, &size),
                ERROR_SUCCESS);
      EXPECT_EQ(kept[0], *c.mark);
    }
    ASSERT_TRUE(PostMessageW(main_window(first.pid()), WM_CLOSE, 0, 0));
    EXPECT_TRUE(first.wait(std::chrono::seconds(30)).has_value());
    EXPECT_TRUE(eventually([] { return !instance_held(); }));
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Thorn Mere");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere");
}

}  // namespace
}  // namespace bw::shell::win32
