/*
 * Splits addresses with the system's IUri, and decodes percent escapes by hand. Each part is
 * fetched through text_of, and a part that the address lacks leaves its default in the result.
 */
#include <windows.h>

// After windows.h, which it needs.
#include <urlmon.h>

#include "shell/core/uri.h"
#include "text/text_win32.h"

namespace bw::shell {

namespace {

std::optional<std::string> text_of(IUri* uri, HRESULT (STDMETHODCALLTYPE IUri::*get)(BSTR*)) {
  BSTR value = nullptr;
  // An absent part is reported as S_FALSE, which counts as success for FAILED() and may still come
  // with an allocated string, so the test is for S_OK and the string is freed here too.
  if ((uri->*get)(&value) != S_OK || !value) {
    if (value) SysFreeString(value);
    return std::nullopt;
  }
  std::string out = text::narrow(std::wstring_view(value, SysStringLen(value)));
  SysFreeString(value);
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<UriParts> parse_uri(std::string_view uri) {
  IUri* parsed = nullptr;
  // Hierarchical parts for every scheme, the app's own too; no implicit file: scheme.
  const DWORD flags =
      Uri_CREATE_CRACK_UNKNOWN_SCHEMES | Uri_CREATE_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO;
  if (FAILED(CreateUri(text::widen(uri).c_str(), flags, 0, &parsed)) || !parsed) {
    return std::nullopt;
  }
  UriParts out;
  DWORD kind = 0;
  BOOL has = FALSE;
  if (auto scheme = text_of(parsed, &IUri::GetSchemeName)) out.scheme = *scheme;
  if (parsed->GetHostType(&kind) == S_OK && kind != Uri_HOST_UNKNOWN) {
    if (auto host = text_of(parsed, &IUri::GetHost)) out.host = *host;
  }
  if (parsed->HasProperty(Uri_PROPERTY_PORT, &has) == S_OK && has) {
    DWORD port = 0;
    if (parsed->GetPort(&port) == S_OK) out.port = static_cast<int>(port);
  }
  if (parsed->HasProperty(Uri_PROPERTY_USER_INFO, &has) == S_OK && has) {
    out.userinfo = text_of(parsed, &IUri::GetUserInfo).value_or("") != "" ||
                   uri.find('@') != std::string_view::npos;
  }
  if (auto path = text_of(parsed, &IUri::GetPath)) out.path = *path;
  parsed->Release();
  // An address without a scheme is not absolute, so it gives nothing, as the header promises.
  if (out.scheme.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> unescape_uri(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The bounds are tested before each digit is read, so an escape cut off at the end, such as
    // "%2", is malformed.
    const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    // For "%2F" this is 2 * 16 + 15 = 47, the slash; the loop's own step then passes the third
    // character.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace bw::shell
