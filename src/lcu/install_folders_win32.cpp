// The League client's fixed install folders on Windows: "<drive>:\Riot Games\League of Legends"
// on drives C to F, in that order.
#include "lcu/lcu.h"

namespace bw::lcu {

std::vector<std::filesystem::path> default_install_folders() {
  std::vector<std::filesystem::path> out;
  for (const wchar_t drive : {L'C', L'D', L'E', L'F'}) {
    out.emplace_back(std::wstring(1, drive) + L":\\Riot Games\\League of Legends");
  }
  return out;
}

}  // namespace bw::lcu
