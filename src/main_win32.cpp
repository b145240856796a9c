// Process entry on Windows: a program without a console, whose arguments come from the wide
// command line as UTF-8, run on the backend this executable was linked with.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "config/config.h"
#include "text/text_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(bw::text::narrow(wide[i]));
    LocalFree(wide);
  }
  auto backend = bw::shell::make_default_backend(args);
  const int code = bw::app::run(std::move(args), std::move(backend), bw::config::build_app_context,
                                bw::shell::steady_clock());
  // Background threads run until the process ends; leave without waiting for them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
