// Geometry, in physical pixels unless a name says otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace bw::shell {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Monitor {
  std::string name;
  Point position;
  Size size;
  double scale_factor = 1.0;
};

}  // namespace bw::shell
