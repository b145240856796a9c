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
  // The part of the monitor that windows may use (without task bars and docks); an empty size
  // when the system does not say, which means the whole monitor.
  Point work_position{};
  Size work_size{};
};

}  // namespace bw::shell
