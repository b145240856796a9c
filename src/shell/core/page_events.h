// The events of one page: held while its document is not in place (a script run before the new
// document is loaded runs in the old one and is lost), then delivered once each, in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bw::shell {

class PageEvents {
 public:
  // A new document is on its way: what comes from now on waits for it.
  void loading() { in_place_ = false; }
  // The document is in place: what waited, in the order it came, to be run now (once).
  std::vector<std::string> in_place() {
    if (in_place_) return {};
    in_place_ = true;
    return std::exchange(held_, {});
  }
  // True when the event's script was held; false when it is to be run now.
  bool hold(const std::string& script) {
    if (in_place_) return false;
    held_.push_back(script);
    return true;
  }
  bool is_in_place() const { return in_place_; }

 private:
  bool in_place_ = false;
  std::vector<std::string> held_;
};

}  // namespace bw::shell
