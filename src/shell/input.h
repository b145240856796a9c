// The input state that the overlay loops read: keys, the foreground window and the cursor.
#pragma once

#include <optional>
#include <string>

#include "shell/geometry.h"

namespace bw::shell {

enum class Key { Tab, Control, Shift, S, LeftButton };

class InputState {
 public:
  virtual ~InputState() = default;
  virtual bool key_down(Key key) const = 0;
  // Title of the foreground window; nothing when there is none or it cannot be read.
  virtual std::optional<std::string> foreground_title() const = 0;
  virtual std::optional<Point> cursor() const = 0;
};

}  // namespace bw::shell
