// Process entry on Windows: a program without a console, whose arguments come from the wide
// command line as UTF-8, run on the backend this executable was linked with.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "config/config.h"
#include "config/settings.h"
#include "shell/autostart.h"
#include "shell/system.h"
#include "text/text_win32.h"
#include "updater/updater.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(bw::text::narrow(wide[i]));
    LocalFree(wide);
  }
  // Started as the updater's helper: no window, no single instance, only the helper's work, with
  // this executable's own update key and log folder.
  if (args.size() > 1 && args[1] == bw::updater::kAfterExitFlag) {
    bw::updater::HelperSettings helper;
    if (auto updater = bw::updater::read_updater_settings(bw::config::plugin_settings()))
      helper.public_key = updater->pubkey;
    if (auto logs = bw::shell::app_log_folder(bw::config::settings::kAppIdentifier))
      helper.log_dir = std::move(*logs);
#ifdef BW_TEST_HELPER_WAIT_MS
    // The tests' program gives up sooner on a program that does not end.
    helper.program_wait = std::chrono::milliseconds(BW_TEST_HELPER_WAIT_MS);
#endif
    if (auto code = bw::updater::run_after_exit_helper(args, helper)) std::_Exit(*code);
  }
  // Run by the installer on a real uninstall (not on an upgrade): the start-at-login entry goes
  // with the program it would start.
  if (args.size() == 2 && args[1] == "--bw-remove-startup-entry") {
    const auto removed = bw::shell::Autostart(bw::app::kStartupEntryName, {}).disable();
    std::_Exit(removed ? 0 : 1);
  }
  auto backend = bw::shell::make_default_backend(args);
  const int code = bw::app::run(std::move(args), std::move(backend), bw::config::build_app_context,
                                bw::shell::steady_clock());
  // Background threads run until the process ends; leave without waiting for them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
