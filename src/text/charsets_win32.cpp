// windows-1252 and UTF-16 through the Windows code page conversions (the Windows build).
#include <windows.h>

#include <string>

#include "text/text.h"
#include "text/text_win32.h"

namespace bw::text {

std::string windows1252_to_utf8(std::string_view bytes) {
  std::wstring wide;
  if (!bytes.empty()) {
    // Code page 1252 maps its five undefined bytes to the C1 controls of the same value.
    const int size =
        ::MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size > 0) {
      ::MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                            size);
    }
  }
  return narrow(wide);
}

std::string utf16_to_utf8(std::string_view bytes, ByteOrder order) {
  std::wstring wide;
  wide.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    wide.push_back(static_cast<wchar_t>(order == ByteOrder::Little ? first | (second << 8)
                                                                   : (first << 8) | second));
  }
  // A cut unit at the end is one replacement, unless it is the rest of a lead surrogate left
  // unpaired by it: the two are one cut character, which narrow has replaced already.
  const bool cut = bytes.size() % 2 != 0;
  const bool cut_pair = cut && !wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF;
  std::string out = narrow(wide);
  if (cut && !cut_pair) append_utf8(out, kReplacement);
  return out;
}

}  // namespace bw::text
