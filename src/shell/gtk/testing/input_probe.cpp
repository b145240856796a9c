// Prints what the X11 input reader sees now, as one JSON line:
// {"keys":{"Tab":bool,...},"foreground":title|null,"cursor":[x,y]|null}. With "--follow" one
// reader answers again for each line read from the input, as the visibility loop asks it tick
// after tick, and reads the keyboard again only when the server reports a key event and the
// title in front only when it reports another active window or a new name (never on a timer),
// so that what it sees change shows whether that event came. Run by the e2e tests.
#include <chrono>
#include <exception>
#include <iostream>
#include <string>

#include "shell/gtk/x11_input.h"

namespace {

void print_state(const bw::shell::gtk::X11Input& input) {
  using bw::shell::Json;
  using bw::shell::Key;
  const std::pair<const char*, Key> keys[] = {{"Tab", Key::Tab},
                                              {"Control", Key::Control},
                                              {"Shift", Key::Shift},
                                              {"S", Key::S},
                                              {"LeftButton", Key::LeftButton}};
  Json out = {{"keys", Json::object()}};
  for (const auto& [name, key] : keys) out["keys"][name] = input.key_down(key);
  auto title = input.foreground_title();
  out["foreground"] = title ? Json(*title) : Json(nullptr);
  auto cursor = input.cursor();
  out["cursor"] = cursor ? Json::array({cursor->x, cursor->y}) : Json(nullptr);
  std::cout << out.dump() << std::endl;
}

}  // namespace

int main(int argc, char** argv) try {
  bool follow = argc > 1 && std::string(argv[1]) == "--follow";
  bw::shell::gtk::X11Input input(follow ? std::chrono::hours(24) : std::chrono::seconds(1));
  print_state(input);
  if (follow) {
    for (std::string line; std::getline(std::cin, line);) print_state(input);
  }
  return 0;
} catch (const std::exception& e) {
  std::cerr << e.what() << std::endl;
  return 1;
}
