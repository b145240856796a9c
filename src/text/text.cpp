/*
 * Reads and writes UTF-8 one code point at a time. The lossy copy and the validity check both walk
 * their input through decode_next and drop the reported length from the front of the view, so they
 * agree on what is ill-formed. That length is at least 1, which is what makes both loops end.
 */
#include "text/text.h"

#include <algorithm>

namespace bw::text {

CodePoint decode_next(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  // Only the second byte's range depends on the lead, so narrowing it here refuses overlong forms,
  // surrogates and too large values without checking the finished value.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    // Stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards start no sequence; CodePoint's
    // defaults make each one a replacement of length 1.
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // i counts the bytes accepted so far, so it is the length to skip: E2 82 before an x stops at
    // 2, and x is read next.
    if (i >= bytes.size()) return {kReplacement, i, false};
    const unsigned char c = byte(i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return {kReplacement, i, false};
    // For C3 A9: 0x03 from the lead, then (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (c & 0x3F);
  }
  return {value, length, true};
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const CodePoint next = decode_next(bytes);
    if (next.well_formed) {
      out.append(bytes.substr(0, next.length));
    } else {
      append_utf8(out, kReplacement);
    }
    bytes.remove_prefix(next.length);
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // Runs of ASCII, most of any reply, are passed over without decoding.
    const auto ascii = std::find_if(bytes.begin(), bytes.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    bytes.remove_prefix(static_cast<std::size_t>(ascii - bytes.begin()));
    if (bytes.empty()) break;
    const CodePoint next = decode_next(bytes);
    if (!next.well_formed) return false;
    bytes.remove_prefix(next.length);
  }
  return true;
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // U+20AC comes here: 0x2, 0x02 and 0x2C under their marker bits give E2 82 AC.
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

}  // namespace bw::text
