/*
 * Checks the embedded page table against the page build's output directory, and the reader that
 * serves such tables against small tables made by hand. The first three tests take the real table
 * from embedded_pages() and compare its keys, bytes, script hashes and page references with the
 * built files and the configured windows. The last two pass their own entries to
 * make_embedded_assets, so that damaged data and the order of hashes can be tested apart from what
 * the build produced.
 */
#include "config/embedded_pages.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "config/config.h"

namespace bw::config {
namespace {

namespace fs = std::filesystem;

// The page build's output, by table key.
std::map<std::string, shell::Bytes> dist_files() {
  const fs::path dist = BW_PAGES_DIST;
  std::map<std::string, shell::Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    // The recursive iterator also yields directories, which have no entry of their own in the
    // table.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The generic form has forward slashes on any platform, so a file assets/a.js below the output
    // directory gets the key "/assets/a.js".
    files["/" + entry.path().lexically_relative(dist).generic_string()] =
        shell::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The size is compared first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string policy_hash(const shell::Bytes& bytes) {
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  // Base64 turns 32 bytes into 11 groups of 4 characters, 44 in all, and EVP_EncodeBlock adds a
  // terminating zero, which the string built below relies on.
  unsigned char base64[45];
  EVP_EncodeBlock(base64, digest, 32);
  // The single quotes belong to the source expression as a Content-Security-Policy header writes
  // it.
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

shell::Bytes compress(std::string_view text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size());
  shell::Bytes out(size);
  // `size` goes in as the capacity of `out` and comes back as the number of bytes written, hence
  // the resize after the call.
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

TEST(EmbeddedPages, EveryEntryIsItsBuiltFileByteForByte) {
  auto pages = embedded_pages();
  auto files = dist_files();
  ASSERT_FALSE(files.empty());
  auto keys = pages->keys();
  // Sorting gives the keys the order of the std::map they are compared with, so the test does not
  // depend on the order that keys() returns.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> dist_keys;
  for (const auto& [key, bytes] : files) dist_keys.push_back(key);
  // Comparing the whole lists finds an entry without a file as well as a file without an entry.
  EXPECT_EQ(keys, dist_keys);
  for (const auto& [key, bytes] : files) {
    auto got = pages->get(key);
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_TRUE(*got == bytes) << key;
  }
  EXPECT_FALSE(pages->get("/missing.html").has_value());
  EXPECT_FALSE(pages->get("index.html").has_value()) << "keys are exact";
}

TEST(EmbeddedPages, GlobalHashesAreThoseOfTheScripts) {
  // A multiset ignores order but keeps counts: two scripts with equal bytes must give two equal
  // hashes.
  std::multiset<std::string> want;
  for (const auto& [key, bytes] : dist_files()) {
    if (ends_with(key, ".js")) want.insert(policy_hash(bytes));
  }
  ASSERT_FALSE(want.empty());
  auto pages = embedded_pages();
  // With this build no page has inline code, so every page gets exactly the global hashes.
  for (std::string key : {"/index.html", "/overlay.html", "/not-a-page.html"}) {
    std::multiset<std::string> got;
    for (const auto& h : pages->csp_hashes(key)) {
      EXPECT_EQ(h.kind, shell::CspHash::Kind::Script);
      // 8 characters of "'sha256-", 44 of base64 and the closing quote make 53.
      EXPECT_EQ(h.source.size(), 53u) << h.source;
      got.insert(h.source);
    }
    EXPECT_EQ(got, want) << key;
  }
}

TEST(EmbeddedPages, EveryWindowPageAndItsReferencesAreInTheTable) {
  auto pages = embedded_pages();
  const std::regex reference(R"re((?:src|href)="([^"]+)")re");
  for (const auto& window : windows()) {
    const std::string key = "/" + window.page;
    auto html_bytes = pages->get(key);
    ASSERT_TRUE(html_bytes.has_value()) << key;
    // The regex iterators point into this string, so it has to be a named object that outlives the
    // loop.
    std::string html(html_bytes->begin(), html_bytes->end());
    int scripts = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
      std::string ref = (*it)[1];
      // The pattern captures at least one character, so front() is valid here. A relative
      // "assets/a.js" becomes "/assets/a.js", the form of the table's keys.
      if (ref.front() != '/') ref = "/" + ref;
      EXPECT_TRUE(pages->get(ref).has_value()) << key << " refers to " << ref;
      scripts += ends_with(ref, ".js") ? 1 : 0;
    }
    EXPECT_GT(scripts, 0) << key;
  }
}

TEST(EmbeddedReader, DamagedDataCountsAsMissing) {
  const std::string html = "<!doctype html><title>ok</title>";
  const shell::Bytes good = compress(html);
  const shell::Bytes truncated(good.begin(), good.end() - 1);
  shell::Bytes trailing = good;
  trailing.push_back(0x42);
  // The braced list in the loop below needs elements of one type; through this const reference the
  // address is a pointer to const like the others.
  const shell::Bytes& with_trailing = trailing;
  const shell::Bytes garbage = {0xff, 0xfe, 0x00, 0x13, 0x37, 0x00, 0x99};
  const shell::Bytes empty;
  // Compressing an empty text still yields a stream of at least one byte, unlike `empty`, which
  // holds no stream at all.
  const shell::Bytes compressed_empty = compress("");
  for (const auto* damaged : {&truncated, &with_trailing, &garbage, &empty}) {
    // A good entry stands beside the damaged one to show that the damage costs only its own key.
    const EmbeddedFile files[] = {{"/index.html", good}, {"/bad.html", *damaged}};
    auto assets = make_embedded_assets({files, {}, {}});
    auto ok = assets->get("/index.html");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(std::string(ok->begin(), ok->end()), html);
    EXPECT_FALSE(assets->get("/bad.html").has_value()) << "damaged entry of " << damaged->size();
  }
  const EmbeddedFile files[] = {{"/empty.txt", compressed_empty}};
  auto empty_file = make_embedded_assets({files, {}, {}})->get("/empty.txt");
  // An empty file is present with no bytes, which callers can tell from a missing one.
  ASSERT_TRUE(empty_file.has_value());
  EXPECT_TRUE(empty_file->empty());
}

TEST(EmbeddedReader, PageHashesComeBeforeTheGlobalOnes) {
  using K = shell::CspHash::Kind;
  const EmbeddedHash global[] = {{K::Script, "'sha256-g1'"}, {K::Script, "'sha256-g2'"}};
  const EmbeddedHash own[] = {{K::Style, "'sha256-s'"}, {K::Script, "'sha256-p'"}};
  // Three cases follow from this table: a page with hashes of its own, a page listed with none,
  // and "/c.html", which is not listed.
  const EmbeddedPage pages[] = {{"/a.html", own}, {"/b.html", {}}};
  auto assets = make_embedded_assets({{}, global, pages});
  auto sources = [&](std::string_view key) {
    std::vector<std::string> out;
    for (const auto& h : assets->csp_hashes(key)) out.push_back(h.source);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(sources("/a.html"), (V{"'sha256-s'", "'sha256-p'", "'sha256-g1'", "'sha256-g2'"}));
  EXPECT_EQ(sources("/b.html"), (V{"'sha256-g1'", "'sha256-g2'"}));
  EXPECT_EQ(sources("/c.html"), (V{"'sha256-g1'", "'sha256-g2'"}));
  EXPECT_EQ(assets->csp_hashes("/a.html").front().kind, K::Style);
}

}  // namespace
}  // namespace bw::config
