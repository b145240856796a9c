/*
 * Pins the policy hashes of the embedding step to fixed digests. One test hashes raw bytes
 * directly; the other runs a table of small pages through the scanner and compares kind, hash and
 * order of what it finds. The two meet in the digest of `alert(1)`, which both expect.
 */
#include "embed.h"

#include <gtest/gtest.h>

namespace bw::embed {
namespace {

TEST(Sha256Source, PolicyFormOfTheDigest) {
  // No bytes still give a full digest, 44 base64 characters inside the quotes, not an empty
  // string.
  EXPECT_EQ(sha256_source({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  std::string_view text = "alert(1)";
  EXPECT_EQ(
      sha256_source(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
      "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
}

TEST(InlineHashes, ScriptsAndStylesWithoutFiles) {
  const std::string alert = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";
  const std::string call = "'sha256-D6IGS8VMvCoyaR/l0h9tERrBTATY01CoPS7l6xDv0kI='";
  const std::string red = "'sha256-FcQqt3aNlV7AZnGV4zkQRVeCeJOxbMPnQSx258L803E='";
  const std::string y = "'sha256-ofzkNjhU/4iM/0uOeHXWAMJoI5BBKoz3mzfQsRFIsPo='";
  // Covers the newlines and the indent between the tags too, since a browser hashes the element's
  // exact text.
  const std::string let = "'sha256-slOEsepuiOfb0vnqIrn8hTpwoWDXQ4rlDdoyTcG8rDU='";
  struct Case {
    const char* html;
    std::vector<InlineHash> want;
  } cases[] = {
      {"<head><script>alert(1)</script></head>", {{false, alert}}},
      {"<SCRIPT type=\"module\">x()</SCRIPT>", {{false, call}}},
      {"<script type=module>\n  let a = 1;\n</script>", {{false, let}}},
      {"<style>body{color:red}</style><script>x()</script>", {{true, red}, {false, call}}},
      {"<script type=\"module\" crossorigin src=\"/assets/a.js\"></script>", {}},
      {"<script SRC='/a.js'></script><script data-src=\"a\">y</script>", {{false, y}}},
      {"<script data-note=\"a>b\">y</script>", {{false, y}}},
      {"<!-- <script>alert(1)</script> --><p>x()</p>", {}},
      {"<scripts>alert(1)</scripts><link rel=stylesheet href=/a.css>", {}},
      {"<p>no scripts</p>", {}},
  };
  for (const auto& c : cases) {
    auto got = inline_hashes(c.html);
    // Stops the test on a differing count, as the loop below indexes `want` by the size of `got`.
    ASSERT_EQ(got.size(), c.want.size()) << c.html;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].style, c.want[i].style) << c.html;
      EXPECT_EQ(got[i].source, c.want[i].source) << c.html;
    }
  }
}

}  // namespace
}  // namespace bw::embed
