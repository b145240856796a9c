// Semantic versions: parsing and precedence.
#include <charconv>

#include "shell/shell.h"

namespace bw::shell {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Takes digits only, with no sign and no leading zero: "0" and "10" pass, "01" and "" do not.
Result<int> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) {
    return Err{"invalid version number `" + std::string(s) + "`"};
  }
  int value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Only digits get here, so what fails now is a number too large for an int.
  if (ec != std::errc() || ptr != s.data() + s.size()) {
    return Err{"invalid version number `" + std::string(s) + "`"};
  }
  return value;
}

bool valid_identifiers(std::string_view s) {
  if (s.empty()) return false;
  size_t start = 0;
  // The bound includes the end of the text so that a trailing dot is caught: for "rc." the last
  // round starts at 3, the size, and finds an empty part. "rc.1" ends with start at 5, past its
  // size of 4.
  while (start <= s.size()) {
    size_t end = s.find('.', start);
    if (end == std::string_view::npos) end = s.size();
    auto part = s.substr(start, end - start);
    if (part.empty()) return false;
    for (char c : part) {
      bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

// The parts are views into the given text, which has to outlive them. Empty parts are kept, so
// "1..0" gives three and parse_number rejects the middle one.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = s.find('.', start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  Version v;
  std::string_view rest = text;
  // The build part is cut off first because it may itself contain a dash: in "1.0.0+a-b" there is
  // no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(v.build))
      return Err{"invalid build metadata in `" + std::string(text) + "`"};
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(v.pre)) return Err{"invalid pre-release in `" + std::string(text) + "`"};
    rest = rest.substr(0, dash);
  }
  auto parts = split_dots(rest);
  if (parts.size() != 3) return Err{"invalid version `" + std::string(text) + "`"};
  int* fields[] = {&v.major, &v.minor, &v.patch};
  for (size_t i = 0; i < 3; ++i) {
    auto n = parse_number(parts[i]);
    if (!n) return Err{n.error()};
    *fields[i] = *n;
  }
  return v;
}

std::string Version::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

// Returns -1, 0 or 1. The build metadata takes no part, so versions that differ only there compare
// as equal.
int Version::compare(const Version& o) const {
  if (major != o.major) return major < o.major ? -1 : 1;
  if (minor != o.minor) return minor < o.minor ? -1 : 1;
  if (patch != o.patch) return patch < o.patch ? -1 : 1;
  if (pre.empty() || o.pre.empty()) {
    if (pre.empty() == o.pre.empty()) return 0;
    return pre.empty() ? 1 : -1;  // a pre-release comes before its release
  }
  auto a = split_dots(pre), b = split_dots(o.pre);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool an = all_digits(a[i]), bn = all_digits(b[i]);
    if (an && bn) {
      // Compared as text, so that no length can overflow: without leading zeros the longer number
      // is the greater, which puts "2" before "11".
      if (a[i].size() != b[i].size()) return a[i].size() < b[i].size() ? -1 : 1;
      if (int c = a[i].compare(b[i])) return c < 0 ? -1 : 1;
    } else if (an != bn) {
      return an ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
    } else if (int c = a[i].compare(b[i])) {
      return c < 0 ? -1 : 1;
    }
  }
  if (a.size() == b.size()) return 0;
  // All shared identifiers are equal, so the shorter list comes first: "alpha" before "alpha.1".
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace bw::shell
