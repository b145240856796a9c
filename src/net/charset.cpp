// Text decoding of reply bodies, following the WHATWG "decode" steps with UTF-8 as the fallback.
#include <optional>

#include "net/net.h"
#include "text/text.h"

namespace bw::net {

namespace {

// The decoders on offer. A label that names some other encoding gets no value from
// encoding_for_label, and decode_body then falls back to UTF-8.
enum class Encoding { Utf8, Windows1252, Utf16Le, Utf16Be };

// Changes A to Z alone and ignores the locale, so bytes beyond ASCII pass through as they are.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Trims ASCII white space, lower-cases the rest and looks for an exact match: " Latin1 " becomes
// "latin1" and gives Windows1252.
std::optional<Encoding> encoding_for_label(std::string_view label) {
  struct Entry {
    std::string_view label;
    Encoding encoding;
  };
  // Labels here must be in lower case, since only the wanted label is lowered before comparing.
  // The ASCII and Latin-1 names share the windows-1252 decoder, and "utf-16" without a byte order
  // means little-endian.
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
  // A blank label, possible from a quoted value, ends here; substr would throw on a start of npos.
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
  // Characters are tested one at a time, so is_http_token serves here as a character test and is
  // never handed an empty view.
  const auto start = pos;
  while (pos < s.size() && is_http_token(s.substr(pos, 1))) ++pos;
  return s.substr(start, pos - start);
}

// The charset parameter of a media type such as "application/json; charset=utf-8". Nothing when
// the value is not a well-formed media type or has no charset.
std::optional<std::string> charset_parameter(std::string_view value) {
  // One control character or non-ASCII byte anywhere voids the whole value, even when it comes
  // after a good charset.
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b > 0x7E) return std::nullopt;
  }
  std::size_t pos = 0;
  while (pos < value.size() && is_ows(value[pos])) ++pos;
  // The bounds test must come before value[pos++], which also steps over the slash.
  if (read_token(value, pos).empty() || pos >= value.size() || value[pos++] != '/') {
    return std::nullopt;
  }
  if (read_token(value, pos).empty()) return std::nullopt;
  // The first charset wins, but parsing goes on to the end because a later malformed parameter
  // still voids the value: "text/plain; charset=latin1; x" gives nothing.
  std::optional<std::string> charset;
  while (true) {
    while (pos < value.size() && is_ows(value[pos])) ++pos;
    if (pos == value.size()) return charset;
    if (value[pos++] != ';') return std::nullopt;
    while (pos < value.size() && is_ows(value[pos])) ++pos;
    // A trailing ";" is accepted.
    if (pos == value.size()) return charset;
    const auto name = read_token(value, pos);
    if (name.empty() || pos >= value.size() || value[pos++] != '=') return std::nullopt;
    std::string param;
    if (pos < value.size() && value[pos] == '"') {
      // A backslash makes the next character literal, so "a\"b" yields a"b. A missing closing
      // quote voids the value, while an empty quoted string is allowed, unlike an empty bare
      // token.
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

std::string decode_body(std::string bytes, std::string_view content_type) {
  std::optional<Encoding> encoding;
  // Length of the byte-order mark, which is left out of the decoded text.
  std::size_t mark = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = Encoding::Utf8, mark = 3;
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = Encoding::Utf16Le, mark = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = Encoding::Utf16Be, mark = 2;
  } else if (auto label = charset_parameter(content_type)) {
    encoding = encoding_for_label(*label);
  }
  // This view points into bytes, so bytes must stay unchanged until the last use of text; the
  // erase below comes after it.
  const std::string_view text = std::string_view(bytes).substr(mark);
  switch (encoding.value_or(Encoding::Utf8)) {
    case Encoding::Windows1252:
      return text::windows1252_to_utf8(text);
    case Encoding::Utf16Le:
      return text::utf16_to_utf8(text, text::ByteOrder::Little);
    case Encoding::Utf16Be:
      return text::utf16_to_utf8(text, text::ByteOrder::Big);
    case Encoding::Utf8:
      break;
  }
  // Nearly every reply is valid UTF-8 already: it is handed back as it came, not copied.
  if (!text::is_valid_utf8(text)) return text::utf8_lossy(text);
  bytes.erase(0, mark);
  return bytes;
}

}  // namespace bw::net
