// Process entry on Windows: a program without a console, whose arguments come from the wide
// command line as UTF-8, run on the backend this executable was linked with.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "config/config.h"
#include "shell/core/updater.h"
#include "text/text_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(bw::text::narrow(wide[i]));
    LocalFree(wide);
  }
  // Started as the updater's helper: no window, no single instance, only the helper's work.
  if (auto helper = bw::shell::run_after_exit_helper(args)) std::_Exit(*helper);
  auto backend = bw::shell::make_default_backend(args);
  const int code = bw::app::run(std::move(args), std::move(backend), bw::config::build_app_context,
                                bw::shell::steady_clock());
  // Background threads run until the process ends; leave without waiting for them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
