// Text decoding: the program's one UTF-8 decoder, which replaces ill-formed parts, and the other
// charsets a reply may declare (windows-1252 and UTF-16), decoded through the C library's iconv
// (charsets_iconv.cpp), or on Windows the system's code page conversions (charsets_win32.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bw::text {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at the start of `bytes` (which must not be empty) and how many bytes it takes.
// An ill-formed start reads as U+FFFD over its maximal ill-formed subpart (at least one byte), as
// the Unicode standard and the WHATWG Encoding standard recommend.
struct CodePoint {
  char32_t value = kReplacement;
  std::size_t length = 1;
  bool well_formed = false;
};
CodePoint decode_next(std::string_view bytes);

// The text with every maximal ill-formed part replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point` (a Unicode scalar value).
void append_utf8(std::string& out, char32_t code_point);

// windows-1252 to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the C1 controls of the same value, as in the WHATWG index.
std::string windows1252_to_utf8(std::string_view bytes);

// UTF-16 (either byte order, no byte-order mark handling) to UTF-8. A lone surrogate becomes
// U+FFFD and the unit after it is read afresh; a cut unit or pair at the end becomes one U+FFFD.
enum class ByteOrder { Little, Big };
std::string utf16_to_utf8(std::string_view bytes, ByteOrder order);

}  // namespace bw::text
