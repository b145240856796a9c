// A later launch for the single-instance tests: claims the instance named by its first argument
// with the rest as its arguments. Exit code 0 when it handed them over, 3 when it became the
// instance itself, 2 when the hand-over failed.
#include <cstdio>

#include "shell/core/single_instance_win32.h"
#include "text/text_win32.h"

int wmain(int argc, wchar_t** argv) {
  using namespace bw::shell::win32;
  if (argc < 2) return 2;
  Launch launch;
  for (int i = 2; i < argc; ++i) launch.args.push_back(bw::text::narrow(argv[i]));
  launch.cwd = "C:\\probe";
  auto claim = claim_instance(bw::text::narrow(argv[1]), launch, nullptr);
  if (!claim) {
    std::fprintf(stderr, "%s\n", claim.error().c_str());
    return 2;
  }
  return claim->primary ? 3 : 0;
}
