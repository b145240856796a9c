// The installer under wine, in the test run's own wine prefix: the full interface's pages and its
// launch of the program, a passive install for this user,
// the installed program as the one instance, an upgrade in place that keeps the user's data, a
// refused downgrade, and an uninstall that removes the program and leaves the user's data.
#include <functional>
#include <memory>

#include "msi_test_support.h"

namespace bw::shell::win32 {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::eventually;
using namespace testing;  // the installer's helpers

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The start-at-login entry, as the program writes it, if there is one.
std::optional<std::wstring> startup_entry() {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Thorn Mere", RRF_RT_REG_SZ, nullptr, data,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

void set_startup_entry(const std::wstring& line) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"Thorn Mere", 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                 static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Starts the installed program hidden, checks that a later launch hands over to it and ends, and
// closes it again.
void run_installed_program_as_the_one_instance() {
  const fs::path program = install_dir() / "brindleway.exe";
  Child first(program, {L"--hidden"});
  ASSERT_TRUE(first.started()) << program;
  HWND main = nullptr;
  ASSERT_TRUE(eventually([&] { return (main = window_of(first.pid(), L"Brindleway")) != nullptr; }))
      << "the installed program showed no main window";
  Child later(program, {});
  ASSERT_TRUE(later.started());
  const auto handed_over = later.wait(std::chrono::seconds(30));
  ASSERT_TRUE(handed_over.has_value()) << "the later launch did not end";
  EXPECT_EQ(*handed_over, 0u);
  EXPECT_FALSE(first.wait(std::chrono::milliseconds(0)).has_value());
  ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  EXPECT_TRUE(first.wait(std::chrono::seconds(30)).has_value());
}

// The first child window of this dialog that `wanted` takes, given the window and its text.
HWND child_where(HWND dialog, const std::function<bool(HWND, const std::wstring&)>& wanted) {
  struct Search {
    const std::function<bool(HWND, const std::wstring&)>* wanted;
    HWND found = nullptr;
  } search{&wanted};
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t text[512] = {};
        GetWindowTextW(window, text, 512);
        if ((*s->wanted)(window, text)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A child window of this dialog with this text (a button or a check box), if it has one.
HWND control_of(HWND dialog, const std::wstring& text) {
  return child_where(dialog, [&](HWND, const std::wstring& shown) { return shown == text; });
}

// A shown control of this dialog whose text starts with `start`, if it has one.
HWND shown_control_starting(HWND dialog, const std::wstring& start) {
  return child_where(dialog, [&](HWND window, const std::wstring& shown) {
    return IsWindowVisible(window) && shown.starts_with(start);
  });
}

// The top-level window of the installed program, if one is shown: titled "Brindleway", of a
// process started from the install folder.
HWND installed_program_window() {
  struct Search {
    std::wstring program;
    HWND found = nullptr;
  } search{(install_dir() / "brindleway.exe").wstring()};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (std::wstring(text) != L"Brindleway") return TRUE;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) return TRUE;
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const bool ok = QueryFullProcessImageNameW(process, 0, image, &size);
        CloseHandle(process);
        if (ok && lstrcmpiW(image, s->program.c_str()) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Closes the program of this window and waits for its end; gives its process id.
DWORD close_program(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (process) {
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  return pid;
}

// Each case starts in a wine prefix without Brindleway, with the folder for the installer's logs,
// and whatever it left installed goes when it ends, with what a restart would have replaced, so
// that the next case starts from nothing.
class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installed_products().empty()) << "Brindleway is installed in this wine prefix";
    fs::create_directories(logs_);
  }

  void TearDown() override {
    for (const auto& product : installed_products()) {
      EXPECT_EQ(msiexec({L"/x", product, L"/qn"}), 0u);
    }
    std::error_code ignored;
    fs::remove_all(install_dir(), ignored);
  }

  // Installs the first package quietly, as the upgrades start from.
  static void install_first() {
    ASSERT_EQ(msiexec({L"/i", build_file(BW_TEST_MSI_1_6_0).wstring(), L"/qn"}), 0u);
  }

  const fs::path logs_ = testing::own_folder() / "msi-test-logs";
};

// The full interface, as a player who opens the package sees it: the progress while it installs,
// then the finish page, whose "Launch Brindleway" (ticked at first) starts the installed program
// when Finish is pressed, and starts nothing once the player unticked it.
TEST_F(Installer, FullInterfaceShowsProgressAndAFinishPageWhoseCheckBoxLaunchesTheProgram) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "left ticked" : "unticked");
    const fs::path log = logs_ / (ticked ? "full-ui-launch.log" : "full-ui-no-launch.log");
    fs::path system(known_folder(FOLDERID_System));
    Child installer(system / "msiexec.exe",
                    {L"/i", build_file(BW_TEST_MSI_1_6_0).wstring(), L"/l*v", log.wstring()});
    ASSERT_TRUE(installer.started());
    HWND finish_page = nullptr;
    HWND box = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
          finish_page = window_of(installer.pid(), L"Brindleway Setup");
          box = finish_page ? control_of(finish_page, L"Launch Brindleway") : nullptr;
          return box != nullptr;
        },
        std::chrono::minutes(2)))
        << "no finish page with \"Launch Brindleway\"; see " << log;
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    if (!ticked) {
      SendMessageW(box, BM_CLICK, 0, 0);
      EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    HWND finish = control_of(finish_page, L"&Finish");
    ASSERT_NE(finish, nullptr);
    PostMessageW(finish, BM_CLICK, 0, 0);
    const auto code = installer.wait(std::chrono::minutes(1));
    ASSERT_TRUE(code.has_value()) << "Finish did not end the installer";
    EXPECT_EQ(*code, 0u) << "see " << log;
    const std::string written = read(log);
    EXPECT_NE(written.find(": ProgressDlg."), std::string::npos) << "no progress was shown";
    EXPECT_NE(written.find(": ExitDialog."), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(install_dir() / "brindleway.exe"));

    if (ticked) {
      HWND program = nullptr;
      EXPECT_TRUE(eventually([&] { return (program = installed_program_window()) != nullptr; },
                             std::chrono::seconds(60)))
          << "Finish with the box ticked started no Brindleway";
      if (program) close_program(program);
    } else {
      // Long enough for the ticked run's program to have shown its window.
      EXPECT_FALSE(eventually([] { return installed_program_window() != nullptr; },
                              std::chrono::seconds(10)))
          << "Finish with the box unticked started Brindleway";
    }

    const auto products = installed_products();
    ASSERT_EQ(products.size(), 1u);
    ASSERT_EQ(msiexec({L"/x", products[0], L"/qn"}), 0u);
    ASSERT_TRUE(installed_products().empty());
  }
}

// The full interface of msiexec on this package, as a double click opens it, until its finish
// page shows: the installer, and the page.
struct FinishPage {
  std::unique_ptr<Child> installer;
  HWND page = nullptr;
};
FinishPage open_until_finish_page(const char* package, const fs::path& log) {
  fs::path system(known_folder(FOLDERID_System));
  FinishPage out;
  out.installer = std::make_unique<Child>(
      system / "msiexec.exe",
      std::vector<std::wstring>{L"/i", build_file(package).wstring(), L"/l*v", log.wstring()});
  if (!out.installer->started()) return out;
  // Shown once all its controls are made and their conditions applied.
  eventually(
      [&] {
        out.page = window_of(out.installer->pid(), L"Brindleway Setup");
        return out.page && IsWindowVisible(out.page) && control_of(out.page, L"&Finish");
      },
      std::chrono::minutes(2));
  return out;
}

// Upgrading by a double click while Brindleway runs in the tray (as after a start at login): the
// installer asks it to end before it replaces the files and waits for it, the finish page says
// that the new version is installed, and its launch starts the new version.
TEST_F(Installer, AnUpgradeWhileTheProgramRunsInTheTrayEndsItAndLaunchesTheNewVersion) {
  ASSERT_NO_FATAL_FAILURE(install_first());
  const fs::path program = install_dir() / "brindleway.exe";
  Child running(program, {L"--hidden"});
  ASSERT_TRUE(running.started());
  ASSERT_TRUE(eventually([&] { return window_of(running.pid(), L"Brindleway") != nullptr; }))
      << "the installed program showed no main window";

  const fs::path log = logs_ / "upgrade-while-running.log";
  auto finish = open_until_finish_page(BW_TEST_MSI_1_6_1, log);
  ASSERT_NE(finish.page, nullptr) << "no finish page; see " << log;
  EXPECT_TRUE(running.wait(std::chrono::seconds(0)).has_value())
      << "the running Brindleway still runs after the install";
  EXPECT_NE(shown_control_starting(finish.page, L"Brindleway is installed."), nullptr);
  EXPECT_EQ(shown_control_starting(finish.page, L"Some of Brindleway's files"), nullptr);
  HWND box = control_of(finish.page, L"Launch Brindleway");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  PostMessageW(control_of(finish.page, L"&Finish"), BM_CLICK, 0, 0);
  const auto code = finish.installer->wait(std::chrono::minutes(1));
  ASSERT_TRUE(code.has_value()) << "Finish did not end the installer";
  EXPECT_EQ(*code, 0u) << "see " << log;
  EXPECT_NE(read(log).find("Brindleway: the running Brindleway was asked to end, and ended"),
            std::string::npos)
      << "see " << log;
  // The installed program is the new package's, not the old one kept for a restart.
  EXPECT_TRUE(read(program) == read(build_file(BW_TEST_KEY_PROGRAM)))
      << "the installed brindleway.exe is not the new version";

  HWND launched = nullptr;
  EXPECT_TRUE(eventually([&] { return (launched = installed_program_window()) != nullptr; },
                         std::chrono::seconds(60)))
      << "Finish started no Brindleway";
  if (launched) {
    EXPECT_NE(close_program(launched), running.pid()) << "no new process";
  }
}

// A file still in use when the installer replaces it (held open here, as another program could
// hold it): the install finishes only at the computer's restart (3010), which the finish page
// says in place of "is installed", with no launch of the old program that is still there.
TEST_F(Installer, AnInstallThatFinishesAtARestartSaysSoAndLaunchesNothing) {
  ASSERT_NO_FATAL_FAILURE(install_first());
  const fs::path program = install_dir() / "brindleway.exe";
  HANDLE held = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const fs::path log = logs_ / "upgrade-in-use.log";
  auto finish = open_until_finish_page(BW_TEST_MSI_1_6_1, log);
  EXPECT_NE(finish.page, nullptr) << "no finish page; see " << log;
  if (finish.page) {
    EXPECT_NE(shown_control_starting(finish.page, L"Some of Brindleway's files were in use"),
              nullptr)
        << "the finish page does not ask for a restart";
    EXPECT_NE(shown_control_starting(finish.page, L"Restart the computer to finish"), nullptr);
    EXPECT_EQ(shown_control_starting(finish.page, L"Brindleway is installed."), nullptr);
    EXPECT_EQ(shown_control_starting(finish.page, L"Brindleway Setup is complete"), nullptr);
    EXPECT_EQ(shown_control_starting(finish.page, L"Launch Brindleway"), nullptr);
    PostMessageW(control_of(finish.page, L"&Finish"), BM_CLICK, 0, 0);
  }
  const auto code = finish.installer->wait(std::chrono::minutes(1));
  ASSERT_TRUE(code.has_value()) << "Finish did not end the installer";
  EXPECT_EQ(*code, static_cast<DWORD>(ERROR_SUCCESS_REBOOT_REQUIRED)) << "see " << log;
  EXPECT_FALSE(
      eventually([] { return installed_program_window() != nullptr; }, std::chrono::seconds(10)))
      << "Finish started the program that the restart replaces";
  CloseHandle(held);

  // What was kept for the restart goes: this prefix is never restarted as Windows would be.
  HKEY session = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_SET_VALUE, &session) == ERROR_SUCCESS) {
    RegDeleteValueW(session, L"PendingFileRenameOperations");
    RegCloseKey(session);
  }
}

// The steps depend on each other (an upgrade needs the install before it), so they are one case.
TEST_F(Installer, InstallsPassivelyForTheUserUpgradesInPlaceRefusesADowngradeAndUninstalls) {
  // A passive install: no administrator, the user's programs folder, the shortcut, the entry.
  auto code = msiexec({L"/i", build_file(BW_TEST_MSI_1_6_0).wstring(), L"/passive", L"/l*v",
                       (logs_ / "install-1.6.0.log").wstring()});
  ASSERT_EQ(code, 0u) << "see " << (logs_ / "install-1.6.0.log");
  EXPECT_TRUE(fs::is_regular_file(install_dir() / "brindleway.exe"));
  EXPECT_TRUE(fs::is_regular_file(install_dir() / "WebView2Loader.dll"));
  EXPECT_TRUE(fs::is_regular_file(shortcut())) << shortcut();
  auto products = installed_products();
  ASSERT_EQ(products.size(), 1u);
  const std::wstring first_product = products[0];
  EXPECT_EQ(product_info(first_product, INSTALLPROPERTY_VERSIONSTRING), "1.6.0");
  EXPECT_EQ(product_info(first_product, INSTALLPROPERTY_PUBLISHER), "thornmere");
  EXPECT_EQ(product_info(first_product, INSTALLPROPERTY_PRODUCTNAME), "Brindleway");
  // The icon of the entry in Apps & features.
  EXPECT_NE(product_info(first_product, INSTALLPROPERTY_PRODUCTICON), "");
  EXPECT_EQ(uninstall_entry(first_product, L"DisplayName"), "Brindleway");
  EXPECT_EQ(uninstall_entry(first_product, L"DisplayVersion"), "1.6.0");
  run_installed_program_as_the_one_instance();

  // The user's data, which neither an upgrade nor an uninstall touches.
  const std::string saved = R"({"layout":"right","x":40,"y":60,"screen_w":1920,"screen_h":1080})";
  fs::create_directories(panel_position_file().parent_path());
  std::ofstream(panel_position_file(), std::ios::binary) << saved;
  const std::string log = read(log_file());
  EXPECT_NE(log.find("Brindleway 1.6.0 started"), std::string::npos) << log;
  // The player turned start at login on.
  const std::wstring entry = L"\"" + (install_dir() / "brindleway.exe").wstring() + L"\" --hidden";
  set_startup_entry(entry);

  // A newer package replaces the installed one in place.
  code = msiexec({L"/i", build_file(BW_TEST_MSI_1_6_1).wstring(), L"/passive", L"/l*v",
                  (logs_ / "upgrade-1.6.1.log").wstring()});
  ASSERT_EQ(code, 0u) << "see " << (logs_ / "upgrade-1.6.1.log");
  products = installed_products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_NE(products[0], first_product);
  EXPECT_EQ(product_info(products[0], INSTALLPROPERTY_VERSIONSTRING), "1.6.1");
  EXPECT_FALSE(uninstall_entry(first_product, L"DisplayName").has_value());
  int copies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(install_dir().parent_path())) {
    copies += entry.path().filename() == "brindleway.exe";
  }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(read(panel_position_file()), saved);
  EXPECT_EQ(read(log_file()).substr(0, log.size()), log);
  // Wine's RemoveExistingProducts removes the old package without UPGRADINGPRODUCTCODE, which
  // Windows sets (so there the entry stays); the uninstall as Windows runs it is tested below.

  // An older one is refused, and the newer stays. Quietly here: in passive mode the installer
  // shows its refusal ("A newer version of Brindleway is already installed.") and waits for OK.
  code = msiexec({L"/i", build_file(BW_TEST_MSI_1_5_0).wstring(), L"/qn", L"/l*v",
                  (logs_ / "downgrade-1.5.0.log").wstring()});
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_INSTALL_FAILURE));
  // Refused by the downgrade rule, not by some other failure.
  EXPECT_NE(read(logs_ / "downgrade-1.5.0.log").find("WIX_DOWNGRADE_DETECTED = {"),
            std::string::npos);
  products = installed_products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(product_info(products[0], INSTALLPROPERTY_VERSIONSTRING), "1.6.1");
  EXPECT_TRUE(fs::is_regular_file(install_dir() / "brindleway.exe"));

  // The old package's removal as Windows runs it within an upgrade keeps the player's
  // start-at-login entry; then the newer package again, for the real uninstall.
  set_startup_entry(entry);
  code = msiexec({L"/x", products[0], L"/qn",
                  L"UPGRADINGPRODUCTCODE={00000000-0000-0000-0000-000000000161}", L"/l*v",
                  (logs_ / "removed-by-upgrade.log").wstring()});
  ASSERT_EQ(code, 0u) << "see " << (logs_ / "removed-by-upgrade.log");
  EXPECT_EQ(startup_entry(), entry);
  code = msiexec({L"/i", build_file(BW_TEST_MSI_1_6_1).wstring(), L"/passive", L"/l*v",
                  (logs_ / "reinstall-1.6.1.log").wstring()});
  ASSERT_EQ(code, 0u) << "see " << (logs_ / "reinstall-1.6.1.log");
  products = installed_products();
  ASSERT_EQ(products.size(), 1u);

  // The uninstall removes the program's files, its shortcut and its entry, nothing of the user's.
  code = msiexec({L"/x", products[0], L"/passive", L"/l*v", (logs_ / "uninstall.log").wstring()});
  ASSERT_EQ(code, 0u) << "see " << (logs_ / "uninstall.log");
  EXPECT_TRUE(installed_products().empty());
  EXPECT_FALSE(fs::exists(install_dir()));
  EXPECT_FALSE(fs::exists(shortcut()));
  EXPECT_FALSE(uninstall_entry(products[0], L"DisplayName").has_value());
  EXPECT_EQ(read(panel_position_file()), saved);
  EXPECT_NE(read(log_file()).find("Brindleway 1.6.0 started"), std::string::npos);
  // The entry would start a program that is gone: it goes with it.
  EXPECT_EQ(startup_entry(), std::nullopt);
}

}  // namespace
}  // namespace bw::shell::win32
