/*
 * Tests the serving of pages both on the files embedded in the program and on small tables built
 * by hand. The embedded ones show that real paths, types and policies fit together; the hand-made
 * ones pin down the order of the fallbacks and what happens with damaged files. `content_type` and
 * `extend_policy` are also called directly with short tables of cases.
 */
#include "shell/core/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "config/config.h"
#include "config/embedded_pages.h"

namespace bw::shell {
namespace {

// The pages come from the build, so the tests that use this context derive what they expect from
// its keys and hashes, apart from the few page names they spell out.
AppContext real_context() {
  auto ctx = config::build_app_context(config::embedded_pages());
  EXPECT_TRUE(ctx.ok());
  return std::move(*ctx);
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// `size` goes in as the room in the buffer and comes out as the length written, hence the resize
// afterwards.
Bytes compress(std::string_view s) {
  size_t size = BrotliEncoderMaxCompressedSize(s.size());
  Bytes out(size);
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        s.size(), reinterpret_cast<const std::uint8_t*>(s.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

// "/overlay/" loses its slash, misses as "/overlay" and is found as "/overlay.html". "/settings"
// misses on the first three keys and ends at the start page. "/%zz%4" holds no valid escape, so it
// is looked up as it stands.
TEST(ServeAsset, PathsFallBackToPages) {
  auto ctx = real_context();
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/overlay", "/overlay.html"},
      {"/overlay/", "/overlay.html"},
      {"overlay.html", "/overlay.html"},
      {"/%6Fverlay.html", "/overlay.html"},
      {"/%73%63%6f%75%74", "/scout.html"},
      {"/settings", "/index.html"},
      {"/profile/summoner/", "/index.html"},
      // Lookups are by exact key: nothing outside the table is reachable.
      {"/../overlay.html", "/index.html"},
      {"/assets/../overlay.html", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
      {"/overlay.html%00.js", "/index.html"},
      {"/%00", "/index.html"},
      {"/%zz%4", "/index.html"},
  };
  for (const auto& c : cases) {
    auto response = serve_asset(ctx, c.request);
    ASSERT_TRUE(response.ok()) << c.request << ": " << response.error();
    // Compares the content with that of the expected key, since the response does not tell which
    // key was found.
    EXPECT_EQ(text(response->body), text(*ctx.assets->get(c.served))) << c.request;
    EXPECT_EQ(response->mime_type, "text/html") << c.request;
  }
}

TEST(ServeAsset, FallbacksInOrder) {
  // Each body carries its own word, so the text served shows which file was picked. The three
  // bytes of `broken` do not decompress, which makes that entry count as missing.
  const Bytes index = compress("<!doctype html>index"), guide = compress("<!doctype html>guide"),
              help = compress("<!doctype html>help"), help_dir = compress("<!doctype html>hdir"),
              manual = compress("<!doctype html>manual"), broken = {1, 2, 3};
  const config::EmbeddedFile files[] = {
      {"/index.html", index},         {"/guide.html", guide},         {"/help.html", help},
      {"/help/index.html", help_dir}, {"/manual/index.html", manual}, {"/faq.html", broken},
  };
  AppContext ctx;
  ctx.assets = config::make_embedded_assets({files, {}, {}});
  struct Case {
    const char* request;
    const char* body;
  } cases[] = {
      {"/guide", "guide"}, {"/help", "help"},      {"/help/", "help"},    {"/manual", "manual"},
      {"/faq", "index"},   {"/faq.html", "index"}, {"/nothing", "index"},
  };
  // "/help" could match both "/help.html" and "/help/index.html"; the first wins, so "hdir" never
  // appears. "/faq" finds its damaged page, passes it over and ends at the start page.
  for (const auto& c : cases) {
    auto response = serve_asset(ctx, c.request);
    ASSERT_TRUE(response.ok()) << c.request;
    EXPECT_EQ(text(response->body), std::string("<!doctype html>") + c.body) << c.request;
  }

  // With the start page damaged too, the last fallback fails and the error becomes visible. A page
  // that is found earlier in the list is not affected.
  const config::EmbeddedFile no_index[] = {{"/guide.html", guide}, {"/index.html", broken}};
  ctx.assets = config::make_embedded_assets({no_index, {}, {}});
  auto missing = serve_asset(ctx, "/nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "asset not found: /nothing");
  EXPECT_TRUE(serve_asset(ctx, "/guide").ok());
}

TEST(ServeAsset, HtmlCarriesThePolicyWithOneHashPerScript) {
  auto ctx = real_context();
  std::set<std::string> scripts;
  for (const auto& h : ctx.assets->csp_hashes("/index.html")) scripts.insert(h.source);
  size_t script_files = 0;
  for (const auto& key : ctx.assets->keys()) script_files += key.ends_with(".js") ? 1 : 0;
  // Without this check, a build with no script files would pass the comparison below with 0 on
  // both sides.
  ASSERT_GT(script_files, 0u);
  // A set drops repeats, so equal sizes mean that there are as many different hashes as script
  // files.
  ASSERT_EQ(scripts.size(), script_files);

  for (const auto& key : ctx.assets->keys()) {
    auto response = serve_asset(ctx, key);
    ASSERT_TRUE(response.ok()) << key;
    // Only HTML pages carry a policy; for the other files the field must be empty.
    if (!key.ends_with(".html")) {
      EXPECT_EQ(response->csp, "") << key;
      continue;
    }
    // Holds as long as the configured policy has no `script-src` of its own: the directive is then
    // created at the end, starting with 'self', and what follows the prefix is hashes alone.
    const std::string prefix = ctx.config.csp + "; script-src 'self'";
    ASSERT_EQ(response->csp.rfind(prefix, 0), 0u) << response->csp;
    std::istringstream rest(response->csp.substr(prefix.size()));
    std::set<std::string> served;
    size_t count = 0;
    // Both the count and the set are needed: a hash listed twice would raise the count but leave
    // the set as it is.
    for (std::string source; rest >> source; ++count) served.insert(source);
    EXPECT_EQ(count, script_files) << key;
    EXPECT_EQ(served, scripts) << key;
  }
}

TEST(ServeAsset, ContentTypes) {
  auto ctx = real_context();
  for (const auto& key : ctx.assets->keys()) {
    auto response = serve_asset(ctx, key);
    ASSERT_TRUE(response.ok());
    if (key.ends_with(".js")) {
      EXPECT_EQ(response->mime_type, "text/javascript") << key;
    } else if (key.ends_with(".css")) {
      EXPECT_EQ(response->mime_type, "text/css") << key;
    }
  }
  auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  // The empty bodies show that a known extension decides alone, in upper case too. "/assets/file"
  // has no extension, so the same key gets two types from two bodies. "/.hidden" has an extension
  // that is not in the table and no bytes to go by, so it gets the general type.
  struct Case {
    const char* key;
    Bytes body;
    const char* type;
  } cases[] = {
      {"/a/Page.HTML", {}, "text/html"},
      {"/assets/x.svg", {}, "image/svg+xml"},
      {"/assets/x.png", {}, "image/png"},
      {"/assets/font.woff2", {}, "font/woff2"},
      {"/data/items.json", {}, "application/json"},
      {"/assets/file", bytes("\x89PNG\r\n\x1a\n...."), "image/png"},
      {"/assets/file", bytes("wOF2...."), "font/woff2"},
      {"/page", bytes("\n  <!DOCTYPE html><html>"), "text/html"},
      {"/drawing", bytes("<svg xmlns='http://www.w3.org/2000/svg'/>"), "image/svg+xml"},
      {"/blob", bytes("\x01\x02\x03"), "application/octet-stream"},
      {"/.hidden", {}, "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type(c.key, c.body), c.type) << c.key;
}

TEST(ExtendPolicy, AddsHashesToTheirDirectives) {
  using K = CspHash::Kind;
  const std::vector<CspHash> scripts = {{K::Script, "'sha256-a'"}, {K::Script, "'sha256-b'"}};
  // The style hash is listed first on purpose of the order check: with an empty policy the result
  // still starts with `script-src`, because `extend_policy` goes by kind and not by the order of
  // the hashes.
  const std::vector<CspHash> mixed = {{K::Style, "'sha256-s'"}, {K::Script, "'sha256-a'"}};
  struct Case {
    const char* policy;
    std::vector<CspHash> hashes;
    const char* want;
  } cases[] = {
      {"default-src 'self'; style-src 'self' 'unsafe-inline'",
       {},
       "default-src 'self'; style-src 'self' 'unsafe-inline'"},
      {"default-src 'self'; style-src 'self' 'unsafe-inline'", scripts,
       "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-a' "
       "'sha256-b'"},
      {"default-src 'self'; script-src https://cdn.example", scripts,
       "default-src 'self'; script-src https://cdn.example 'self' 'sha256-a' 'sha256-b'"},
      {"Script-Src 'self' ;default-src 'none'", scripts,
       "Script-Src 'self' 'sha256-a' 'sha256-b'; default-src 'none'"},
      {"default-src 'self'; style-src 'unsafe-inline'", mixed,
       "default-src 'self'; style-src 'unsafe-inline' 'self' 'sha256-s'; script-src 'self' "
       "'sha256-a'"},
      {"", mixed, "script-src 'self' 'sha256-a'; style-src 'self' 'sha256-s'"},
  };
  // The cases also fix how the policy is written back: a directive keeps its own spelling, as in
  // "Script-Src", a blank before ";" disappears, and a missing 'self' goes after the sources
  // already there but before the hashes.
  for (const auto& c : cases) EXPECT_EQ(extend_policy(c.policy, c.hashes), c.want) << c.policy;
}

}  // namespace
}  // namespace bw::shell
