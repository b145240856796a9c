// The League client's fixed install folder on Linux: drive C of the default Wine prefix.
#include <cstdlib>

#include "lcu/lcu.h"

namespace bw::lcu {

std::vector<std::filesystem::path> default_install_folders() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return {std::filesystem::path(home) / ".wine" / "drive_c" / "Riot Games" / "League of Legends"};
}

}  // namespace bw::lcu
