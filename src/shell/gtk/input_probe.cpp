// Prints what the X11 input reader sees now, as one JSON line:
// {"keys":{"Tab":bool,...},"foreground":title|null,"cursor":[x,y]|null}. Run by the e2e tests.
#include <exception>
#include <iostream>

#include "shell/gtk/x11_input.h"

// The handler around the whole body also covers the construction of the reader. Any std::exception
// ends as its text on stderr and exit status 1, and no partial JSON appears, because the line is
// written only after every read.
int main() try {
  using bw::shell::Json;
  using bw::shell::Key;
  bw::shell::gtk::X11Input input;
  const std::pair<const char*, Key> keys[] = {{"Tab", Key::Tab},
                                              {"Control", Key::Control},
                                              {"Shift", Key::Shift},
                                              {"S", Key::S},
                                              {"LeftButton", Key::LeftButton}};
  Json out = {{"keys", Json::object()}};
  for (const auto& [name, key] : keys) out["keys"][name] = input.key_down(key);
  auto title = input.foreground_title();
  // An empty optional becomes null, so a missing title stays distinct from an empty one.
  out["foreground"] = title ? Json(*title) : Json(nullptr);
  auto cursor = input.cursor();
  out["cursor"] = cursor ? Json::array({cursor->x, cursor->y}) : Json(nullptr);
  std::cout << out.dump() << std::endl;
  return 0;
} catch (const std::exception& e) {
  std::cerr << e.what() << std::endl;
  return 1;
}
