// The start-at-login entry in the registry of the wine prefix the tests run in.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/core/command_line_win32.h"
#include "shell/shell.h"

namespace bw::shell {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

std::optional<std::wstring> run_value(const wchar_t* name) {
  wchar_t data[2048] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

void set_value(const wchar_t* key_name, const wchar_t* name, DWORD type, const void* data,
               DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_name, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Thorn Mere");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere");
  }
  Autostart entry{"Thorn Mere", {"--hidden"}};
};

TEST_F(AutostartTest, EnableWritesTheQuotedProgramWithItsArgumentsThenDisableRemovesIt) {
  EXPECT_EQ(*entry.is_enabled(), false);

  ASSERT_TRUE(entry.enable().ok());
  const std::wstring expected = L"\"" + win32::executable_path() + L"\" --hidden";
  EXPECT_EQ(run_value(L"Thorn Mere"), expected);
  EXPECT_EQ(*entry.is_enabled(), true);
  // Enabling again (the setup hook refreshes an enabled entry at every start) rewrites it.
  ASSERT_TRUE(entry.enable().ok());
  EXPECT_EQ(run_value(L"Thorn Mere"), expected);

  ASSERT_TRUE(entry.disable().ok());
  EXPECT_EQ(run_value(L"Thorn Mere"), std::nullopt);
  EXPECT_EQ(*entry.is_enabled(), false);
  // Removing an entry that is not there is no failure.
  EXPECT_TRUE(entry.disable().ok());
}

TEST_F(AutostartTest, ArgumentsWithBlanksAndQuotesAreQuoted) {
  Autostart odd{"Thorn Mere", {"--profile", "two words", "say \"hi\""}};
  ASSERT_TRUE(odd.enable().ok());
  EXPECT_EQ(run_value(L"Thorn Mere"),
            L"\"" + win32::executable_path() + L"\" --profile \"two words\" \"say \\\"hi\\\"\"");
}

TEST_F(AutostartTest, AnEntryTheUserTurnedOffIsNotEnabledUntilTheAppTurnsItOnAgain) {
  ASSERT_TRUE(entry.enable().ok());
  struct Case {
    BYTE first;
    bool enabled;
  };
  // Windows writes 02 (or 06) for on and 03 (or 01, 07) for off, then a time stamp.
  for (const Case c : {Case{0x02, true}, Case{0x03, false}, Case{0x06, true}, Case{0x01, false},
                       Case{0x07, false}}) {
    BYTE approved[12] = {c.first};
    set_value(kApprovedKey, L"Thorn Mere", REG_BINARY, approved, sizeof approved);
    EXPECT_EQ(*entry.is_enabled(), c.enabled) << int(c.first);
  }
  // Turning it on in the app is the player's latest word: the mark goes, so Windows runs it.
  ASSERT_TRUE(entry.enable().ok());
  EXPECT_EQ(*entry.is_enabled(), true);
  DWORD size = 0;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere", RRF_RT_ANY, nullptr,
                         nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  // A mark that says on is left as it is.
  BYTE on[12] = {0x02};
  set_value(kApprovedKey, L"Thorn Mere", REG_BINARY, on, sizeof on);
  ASSERT_TRUE(entry.enable().ok());
  BYTE kept[12] = {};
  size = sizeof kept;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, L"Thorn Mere", RRF_RT_REG_BINARY, nullptr,
                         kept, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(kept[0], 0x02);
}

TEST_F(AutostartTest, AValueOfAnotherTypeIsNoEntryAndEnableReplacesIt) {
  const DWORD number = 1;
  set_value(kRunKey, L"Thorn Mere", REG_DWORD, &number, sizeof number);
  EXPECT_EQ(*entry.is_enabled(), false);
  ASSERT_TRUE(entry.enable().ok());
  EXPECT_EQ(*entry.is_enabled(), true);
  EXPECT_TRUE(run_value(L"Thorn Mere").has_value());
}

TEST_F(AutostartTest, AnExpandableStringCountsAsAnEntry) {
  const std::wstring line = L"\"%LOCALAPPDATA%\\Brindleway\\brindleway.exe\" --hidden";
  set_value(kRunKey, L"Thorn Mere", REG_EXPAND_SZ, line.c_str(),
            static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(*entry.is_enabled(), true);
}

}  // namespace
}  // namespace bw::shell
