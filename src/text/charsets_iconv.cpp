// windows-1252 and UTF-16 through the C library's iconv (the Linux build).
#include <errno.h>
#include <iconv.h>

#include "text/text.h"

namespace bw::text {

namespace {

// One iconv conversion to UTF-8, closed when it goes out of scope.
class Converter {
 public:
  explicit Converter(const char* from) : cd_(::iconv_open("UTF-8", from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // NOLINTNEXTLINE(performance-no-int-to-ptr): (iconv_t)-1 is how iconv_open fails
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts `in` from `charset` (units of `unit` bytes) to UTF-8. Where iconv stops on a sequence
// it cannot convert, `on_invalid` gets the unit there and the conversion goes on after it; a cut
// unit at the end becomes U+FFFD. Without the conversion (the C library lacks it) every unit goes
// to `on_invalid`.
template <typename OnInvalid>
std::string convert(std::string_view in, const char* charset, std::size_t unit,
                    OnInvalid on_invalid) {
  std::string out;
  const Converter converter(charset);
  // Neither charset takes more than three bytes of UTF-8 per byte.
  std::string buffer(in.size() * 3 + 4, '\0');
  while (!in.empty()) {
    if (!converter.ok()) {
      if (in.size() < unit) break;
      on_invalid(out, in.substr(0, unit));
      in.remove_prefix(unit);
      continue;
    }
    // iconv's prototype takes a mutable input pointer; it never writes through it.
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_ptr = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t result = ::iconv(converter.get(), &in_ptr, &in_left, &out_ptr, &out_left);
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer.data(), static_cast<std::size_t>(out_ptr - buffer.data()));
    in.remove_prefix(in.size() - in_left);
    if (error == EILSEQ && in.size() >= unit) {
      on_invalid(out, in.substr(0, unit));
      in.remove_prefix(unit);
    } else if (error == EILSEQ || error == EINVAL) {
      break;  // a cut unit or surrogate pair at the end
    } else if (error != 0 && error != E2BIG) {
      break;
    }
  }
  if (!in.empty()) append_utf8(out, kReplacement);
  return out;
}

}  // namespace

std::string windows1252_to_utf8(std::string_view bytes) {
  return convert(bytes, "WINDOWS-1252", 1, [](std::string& out, std::string_view undefined) {
    append_utf8(out, static_cast<unsigned char>(undefined[0]));
  });
}

std::string utf16_to_utf8(std::string_view bytes, ByteOrder order) {
  return convert(bytes, order == ByteOrder::Little ? "UTF-16LE" : "UTF-16BE", 2,
                 [](std::string& out, std::string_view) { append_utf8(out, kReplacement); });
}

}  // namespace bw::text
