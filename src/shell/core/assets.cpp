/*
 * Turns a request path into an embedded file with its content type and, for HTML, its security
 * policy. `serve_asset` normalises the path and tries a fixed list of keys. The first key that
 * yields bytes goes to `respond`, which works out the type and merges the page's hashes into the
 * configured policy. Nothing is kept between requests: all data comes from the context passed in.
 */
#include "shell/core/assets.h"

#include <algorithm>
#include <array>

namespace bw::shell {

namespace {

// Returns -1 for a character that is no hex digit, which `percent_decode` uses to leave the "%"
// alone.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%XX" sequences; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "%4" the test 0 + 2 < 2 fails and the "%" is copied
    // as it is. Decoding is a single pass, so "%2541" becomes "%41" and no further.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // "%6F" gives 6 * 16 + 15 = 111, the letter "o".
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Touches A to Z only, whatever the locale, and leaves the bytes of non-ASCII text alone.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return out;
}

// The extension of the key's last segment, lower-cased and without the dot.
std::string extension(std::string_view key) {
  // Without a slash `rfind` gives npos, and npos + 1 wraps to 0, so the whole key is the segment.
  // A leading dot counts too: "/.hidden" has the extension "hidden".
  auto segment = key.substr(key.rfind('/') + 1);
  auto dot = segment.rfind('.');
  return dot == std::string_view::npos ? "" : ascii_lower(segment.substr(dot + 1));
}

// The size is compared first, so a file shorter than the prefix is a plain mismatch and nothing
// past its end is read.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix, size_t at = 0) {
  return bytes.size() >= at + prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin() + at,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(bytes, "GIF8")) return "image/gif";
  if (starts_with(bytes, "\xff\xd8\xff")) return "image/jpeg";
  // The four bytes between "RIFF" and "WEBP" hold a length that differs from file to file, so they
  // are skipped.
  if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8)) return "image/webp";
  if (starts_with(bytes, "wOF2")) return "font/woff2";
  if (starts_with(bytes, "wOFF")) return "font/woff";
  auto head =
      ascii_lower(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64)));
  // In a head of blanks alone the search gives npos; the min turns that into an empty view where
  // `substr` would throw.
  auto text =
      std::string_view(head).substr(std::min(head.find_first_not_of(" \t\r\n"), head.size()));
  if (text.starts_with("<!doctype html") || text.starts_with("<html")) return "text/html";
  if (text.starts_with("<svg") || text.starts_with("<?xml")) return "image/svg+xml";
  return "application/octet-stream";
}

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t\r\n", pos)) != std::string_view::npos) {
    size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  while (!policy.empty()) {
    size_t end = std::min(policy.find(';'), policy.size());
    auto words = split_blanks(policy.substr(0, end));
    if (!words.empty()) {
      directives.push_back({words.front(), {words.begin() + 1, words.end()}});
    }
    // The last directive may have no ";". Then `end` is the size, and the min keeps
    // `remove_prefix` from going one past the end.
    policy.remove_prefix(std::min(end + 1, policy.size()));
  }
  return directives;
}

// `key` is the table key that was found, not the path asked for, so type and hashes belong to the
// file that is really served.
AssetResponse respond(const AppContext& context, const std::string& key, Bytes body) {
  AssetResponse response{std::move(body), "", ""};
  // Reads `response.body`, because `body` has been moved from by now.
  response.mime_type = content_type(key, response.body);
  if (response.mime_type == "text/html") {
    response.csp = extend_policy(context.config.csp, context.assets->csp_hashes(key));
  }
  return response;
}

}  // namespace

std::string content_type(std::string_view key, std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kByExtension{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"txt", "text/plain"},
  }};
  // The extension wins over the content; the bytes are looked at only when it is not in the table.
  auto ext = extension(key);
  for (const auto& [e, type] : kByExtension) {
    if (e == ext) return std::string(type);
  }
  return sniff(bytes);
}

std::string extend_policy(std::string_view policy, const std::vector<CspHash>& hashes) {
  auto directives = parse_policy(policy);
  for (const auto& [kind, directive] : {std::pair{CspHash::Kind::Script, "script-src"},
                                        std::pair{CspHash::Kind::Style, "style-src"}}) {
    const char* name = directive;
    std::vector<std::string> own;
    for (const auto& h : hashes) {
      if (h.kind == kind) own.push_back(h.source);
    }
    // Without hashes of this kind the directive is neither created nor changed.
    if (own.empty()) continue;
    auto it = std::find_if(directives.begin(), directives.end(),
                           [&](const Directive& d) { return ascii_lower(d.name) == name; });
    // `insert` may move the vector's storage, so the iterator is taken from its result.
    if (it == directives.end()) it = directives.insert(directives.end(), {name, {}});
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
      it->sources.emplace_back("'self'");
    }
    it->sources.insert(it->sources.end(), own.begin(), own.end());
  }
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

Result<AssetResponse> serve_asset(const AppContext& context, std::string_view request_path) {
  std::string_view path = request_path;
  // Removed before decoding, and just one: "/" becomes empty and so turns into "index.html", while
  // a trailing "%2F" stays part of the key.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) decoded = "index.html";
  const std::string key = decoded.front() == '/' ? decoded : "/" + decoded;
  if (context.assets) {
    for (const auto& candidate :
         {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
      // A damaged file yields nothing, like a missing one, so the search moves on. As
      // "/index.html" comes last, an unknown path gets the start page.
      if (auto bytes = context.assets->get(candidate)) return respond(context, candidate, *bytes);
    }
  }
  // Reached when there are no assets or even the start page cannot be read. The text quotes the
  // path as requested, not as decoded.
  return Err{"asset not found: " + std::string(request_path)};
}

}  // namespace bw::shell
