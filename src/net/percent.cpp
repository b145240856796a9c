// Percent-encoding of the parts of an address: one rule for every module that builds one.
#include "net/net.h"

namespace bw::net {

namespace {

// Every byte that `keep` refuses as "%XX", upper-case hexadecimal.
template <typename Keep>
std::string percent_encode(std::string_view text, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keep(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string encode_path_segment(std::string_view value) {
  return percent_encode(value, is_unreserved);
}

std::string encode_path(std::string_view path) {
  return percent_encode(path, [](unsigned char c) { return c < 0x80 && c != ' '; });
}

}  // namespace bw::net
