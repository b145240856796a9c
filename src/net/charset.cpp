// Text decoding of reply bodies, following the WHATWG "decode" steps with UTF-8 as the fallback.
#include <array>
#include <cstdint>
#include <optional>

#include "net/net.h"

namespace bw::net {

namespace {

enum class Encoding { Utf8, Windows1252, Utf16Le, Utf16Be };

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-8 with the standard's error handling: each maximal ill-formed subsequence becomes one
// U+FFFD. Returns whether the input was well-formed.
bool decode_utf8(std::string_view in, std::string* out) {
  bool ok = true;
  int needed = 0, seen = 0;
  char32_t cp = 0;
  std::uint8_t lower = 0x80, upper = 0xBF;
  auto fail = [&] {
    ok = false;
    if (out) append_utf8(*out, kReplacement);
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    if (needed == 0) {
      if (b <= 0x7F) {
        if (out) *out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1, cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2, cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3, cp = b & 0x07;
      } else {
        fail();
      }
      continue;
    }
    if (b < lower || b > upper) {
      needed = seen = 0, cp = 0, lower = 0x80, upper = 0xBF;
      fail();
      --i;  // the byte starts over as the first of a new sequence
      continue;
    }
    lower = 0x80, upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      if (out) append_utf8(*out, cp);
      needed = seen = 0, cp = 0;
    }
  }
  if (needed != 0) fail();
  return ok;
}

std::string decode_utf16(std::string_view in, bool big_endian) {
  std::string out;
  std::optional<std::uint8_t> lead_byte;
  std::optional<char32_t> lead_surrogate;
  for (char c : in) {
    const auto b = static_cast<std::uint8_t>(c);
    if (!lead_byte) {
      lead_byte = b;
      continue;
    }
    const char32_t unit =
        big_endian ? (char32_t{*lead_byte} << 8) | b : (char32_t{b} << 8) | *lead_byte;
    lead_byte.reset();
    if (lead_surrogate) {
      const char32_t lead = *lead_surrogate;
      lead_surrogate.reset();
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      append_utf8(out, kReplacement);  // and the unit is read again below
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  if (lead_byte || lead_surrogate) append_utf8(out, kReplacement);
  return out;
}

// The standard's windows-1252 index for 0x80 to 0x9F; every other byte maps to itself.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_windows1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const auto b = static_cast<std::uint8_t>(c);
    append_utf8(out, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char32_t{b});
  }
  return out;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<Encoding> encoding_for_label(std::string_view label) {
  struct Entry {
    std::string_view label;
    Encoding encoding;
  };
  static constexpr Entry kLabels[] = {
      {"unicode-1-1-utf-8", Encoding::Utf8},
      {"unicode11utf8", Encoding::Utf8},
      {"unicode20utf8", Encoding::Utf8},
      {"utf-8", Encoding::Utf8},
      {"utf8", Encoding::Utf8},
      {"x-unicode20utf8", Encoding::Utf8},
      {"ansi_x3.4-1968", Encoding::Windows1252},
      {"ascii", Encoding::Windows1252},
      {"cp1252", Encoding::Windows1252},
      {"cp819", Encoding::Windows1252},
      {"csisolatin1", Encoding::Windows1252},
      {"ibm819", Encoding::Windows1252},
      {"iso-8859-1", Encoding::Windows1252},
      {"iso-ir-100", Encoding::Windows1252},
      {"iso8859-1", Encoding::Windows1252},
      {"iso88591", Encoding::Windows1252},
      {"iso_8859-1", Encoding::Windows1252},
      {"iso_8859-1:1987", Encoding::Windows1252},
      {"l1", Encoding::Windows1252},
      {"latin1", Encoding::Windows1252},
      {"us-ascii", Encoding::Windows1252},
      {"windows-1252", Encoding::Windows1252},
      {"x-cp1252", Encoding::Windows1252},
      {"unicodefffe", Encoding::Utf16Be},
      {"utf-16be", Encoding::Utf16Be},
      {"csunicode", Encoding::Utf16Le},
      {"iso-10646-ucs-2", Encoding::Utf16Le},
      {"ucs-2", Encoding::Utf16Le},
      {"unicode", Encoding::Utf16Le},
      {"unicodefeff", Encoding::Utf16Le},
      {"utf-16", Encoding::Utf16Le},
      {"utf-16le", Encoding::Utf16Le},
  };
  const auto trimmed_start = label.find_first_not_of(" \t\n\f\r");
  if (trimmed_start == std::string_view::npos) return std::nullopt;
  label = label.substr(trimmed_start, label.find_last_not_of(" \t\n\f\r") - trimmed_start + 1);
  const auto wanted = lower_ascii(label);
  for (const auto& entry : kLabels) {
    if (entry.label == wanted) return entry.encoding;
  }
  return std::nullopt;
}

bool is_ows(char c) { return c == ' ' || c == '\t'; }

// Reads a token at `pos`, moving past it; empty when there is none.
std::string_view read_token(std::string_view s, std::size_t& pos) {
  const auto start = pos;
  while (pos < s.size() && is_http_token(s.substr(pos, 1))) ++pos;
  return s.substr(start, pos - start);
}

// The charset parameter of a media type such as "application/json; charset=utf-8". Nothing when
// the value is not a well-formed media type or has no charset.
std::optional<std::string> charset_parameter(std::string_view value) {
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b > 0x7E) return std::nullopt;
  }
  std::size_t pos = 0;
  while (pos < value.size() && is_ows(value[pos])) ++pos;
  if (read_token(value, pos).empty() || pos >= value.size() || value[pos++] != '/') {
    return std::nullopt;
  }
  if (read_token(value, pos).empty()) return std::nullopt;
  std::optional<std::string> charset;
  while (true) {
    while (pos < value.size() && is_ows(value[pos])) ++pos;
    if (pos == value.size()) return charset;
    if (value[pos++] != ';') return std::nullopt;
    while (pos < value.size() && is_ows(value[pos])) ++pos;
    if (pos == value.size()) return charset;
    const auto name = read_token(value, pos);
    if (name.empty() || pos >= value.size() || value[pos++] != '=') return std::nullopt;
    std::string param;
    if (pos < value.size() && value[pos] == '"') {
      for (++pos;; ++pos) {
        if (pos >= value.size()) return std::nullopt;
        if (value[pos] == '"') break;
        if (value[pos] == '\\' && ++pos >= value.size()) return std::nullopt;
        param += value[pos];
      }
      ++pos;
    } else {
      param = read_token(value, pos);
      if (param.empty()) return std::nullopt;
    }
    if (!charset && lower_ascii(name) == "charset") charset = std::move(param);
  }
}

}  // namespace

bool is_http_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool is_valid_utf8(std::string_view text) { return decode_utf8(text, nullptr); }

std::string decode_body(std::string_view bytes, std::string_view content_type) {
  std::optional<Encoding> encoding;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = Encoding::Utf8, bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = Encoding::Utf16Le, bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = Encoding::Utf16Be, bytes.remove_prefix(2);
  } else if (auto label = charset_parameter(content_type)) {
    encoding = encoding_for_label(*label);
  }
  switch (encoding.value_or(Encoding::Utf8)) {
    case Encoding::Windows1252:
      return decode_windows1252(bytes);
    case Encoding::Utf16Le:
      return decode_utf16(bytes, false);
    case Encoding::Utf16Be:
      return decode_utf16(bytes, true);
    case Encoding::Utf8:
      break;
  }
  std::string out;
  out.reserve(bytes.size());
  decode_utf8(bytes, &out);
  return out;
}

}  // namespace bw::net
