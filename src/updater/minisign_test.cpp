/*
 * Runs the verifier on signatures made on the spot with MinisignKey, in the pre-hashed and legacy
 * forms, over data from memory, files and a reader callback. Where it matters which check refused,
 * the error's wording is compared and not just the failure. MadePackage stands in for a package
 * too large to hold: it makes its bytes on demand and records how it was read. The Base64 helpers
 * are tested at the end.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "updater/testing/minisign_keys.h"

namespace bw::updater {
namespace {

using testing::MinisignKey;

TEST(Minisign, AcceptsBothFormsAndEncodings) {
  MinisignKey key;
  const std::string package = "the new executable";
  for (bool prehashed : {true, false}) {
    auto sig = key.sign(package, prehashed);
    EXPECT_TRUE(verify_minisign(key.public_key_setting(), sig, package).ok()) << prehashed;
    // The whole signature text wrapped in Base64, which file_text unwraps before the lines are
    // parsed.
    EXPECT_TRUE(verify_minisign(key.public_key_setting(), encode_base64(sig), package).ok());
  }
}

// A file is read in pieces, larger than one read's buffer here, in both forms.
TEST(Minisign, VerifiesAFileReadInPieces) {
  MinisignKey key;
  // 300018 bytes, so the file takes five reads of at most 64 KiB.
  const std::string package = std::string(300000, 'p') + "the new executable";
  const auto file = std::filesystem::temp_directory_path() /
                    ("bw-minisign-" + std::to_string(std::hash<std::string>{}(package)) + ".bin");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // verifier opens it.
  std::ofstream(file, std::ios::binary) << package;
  for (bool prehashed : {true, false}) {
    EXPECT_TRUE(
        verify_minisign_file(key.public_key_setting(), key.sign(package, prehashed), file).ok())
        << prehashed;
    // The signature is over one more character than the file holds, so a correct reading of all
    // pieces must still be refused.
    EXPECT_FALSE(
        verify_minisign_file(key.public_key_setting(), key.sign(package + "!", prehashed), file)
            .ok())
        << prehashed;
  }
  std::filesystem::remove(file);
  // With the file gone, the failure to open it must come back as an error.
  EXPECT_FALSE(verify_minisign_file(key.public_key_setting(), key.sign(package), file).ok());
}

// The legacy form is checked up to its cap and refused above it, unread; the pre-hashed form
// streams and has no cap.
TEST(Minisign, RefusesLegacySignaturesOfLargePackages) {
  MinisignKey key;
  const auto file = std::filesystem::temp_directory_path() /
                    ("bw-minisign-large-" +
                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bin");
  // Kept in a named local, since the case table holds a pointer into it.
  const std::string refusal =
      "the update is signed in minisign's legacy form, which is checked only for packages up to "
      "16 MiB: a larger package must be signed in the pre-hashed form";
  struct Case {
    std::size_t size;
    bool prehashed;
    const char* error;  // null when it verifies
  } cases[] = {
      {kMaxLegacySignedBytes, false, nullptr},
      {kMaxLegacySignedBytes + 1, false, refusal.c_str()},
      {kMaxLegacySignedBytes + 1, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.prehashed ? " pre-hashed" : " legacy"));
    std::string package(c.size, 'p');
    package.back() = 'x';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << package;
    const auto signature = key.sign(package, c.prehashed);
    // From the file, 256 pieces of 64 KiB fill the cap exactly and a 257th of one byte is refused;
    // from memory the same package arrives as one piece. Both routes must end alike.
    auto from_file = verify_minisign_file(key.public_key_setting(), signature, file);
    auto from_memory = verify_minisign(key.public_key_setting(), signature, package);
    for (const auto* result : {&from_file, &from_memory}) {
      if (c.error) {
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error(), c.error);
      } else {
        EXPECT_TRUE(result->ok()) << result->error();
      }
    }
  }
  std::filesystem::remove(file);
}

// A package made as it is read, in blocks whose bytes follow from their place; `flip` changes one
// byte. Counts what the verifier asks for.
class MadePackage {
 public:
  MadePackage(std::uint64_t size, std::optional<std::uint64_t> flip = std::nullopt)
      : size_(size), flip_(flip) {}

  Result<std::size_t> read(char* buffer, std::size_t size) {
    // The rest of the package limits the piece, so n is 0 once at_ has reached size_, which tells
    // the caller that the data has ended.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - at_));
    // Each block is filled with its number modulo 251, so block 300 holds 49. Blocks are counted
    // from the start of the buffer, so the bytes depend on their place alone only while every read
    // starts at a multiple of 4096. The 1 MiB reads of digest and the verifier's 64 KiB reads both
    // keep to that; with another size the two could see different packages.
    for (std::size_t i = 0; i < n; i += 4096) {
      std::memset(buffer + i, static_cast<int>(((at_ + i) / 4096) % 251),
                  std::min<std::size_t>(4096, n - i));
    }
    // The position is turned into an offset within this piece, which must happen before at_ moves
    // on.
    if (flip_ && *flip_ >= at_ && *flip_ < at_ + n) buffer[*flip_ - at_] ^= 1;
    at_ += n;
    largest_ask_ = std::max(largest_ask_, size);
    // A set of addresses: reading into the same buffer again adds nothing, so its size counts the
    // different buffers used.
    buffers_.insert(buffer);
    return n;
  }
  // Hashes the package through its own read, then sets the position and the records back, so that
  // this pass does not show in later counts.
  MinisignKey::Digest digest() {
    crypto_generichash_state state;
    MinisignKey::Digest out{};
    crypto_generichash_init(&state, nullptr, 0, out.size());
    std::vector<char> piece(1 << 20);
    // read has no failing path, so its result is used unchecked, and a count of 0 ends the loop.
    while (auto n = *read(piece.data(), piece.size())) {
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()), n);
    }
    crypto_generichash_final(&state, out.data(), out.size());
    at_ = 0;
    largest_ask_ = 0;
    buffers_.clear();
    return out;
  }

  // The position doubles as the number of bytes handed out since the start.
  std::uint64_t read_bytes() const { return at_; }
  std::size_t largest_ask() const { return largest_ask_; }
  std::size_t buffers() const { return buffers_.size(); }

 private:
  std::uint64_t size_, at_ = 0;
  std::optional<std::uint64_t> flip_;
  std::size_t largest_ask_ = 0;
  std::set<const char*> buffers_;
};

// Pre-hashed, a package of any size (here 512 MiB, twice the download's ceiling) streams through
// one buffer of a fixed size: nothing of it is held. A changed byte and a reader's failure end it.
TEST(Minisign, StreamsAPreHashedPackageOfAnySizeThroughOneBuffer) {
  MinisignKey key;
  // The odd 12345 bytes make the last read a short one, after 8192 full pieces of 64 KiB.
  constexpr std::uint64_t kSize = 512ULL * 1024 * 1024 + 12345;
  // Only the 64-byte digest is signed, so the package is not held in memory for signing either.
  const std::string signature = key.sign_digest(MadePackage(kSize).digest());
  // The changed byte lies 7 before the end, inside the short last piece, so a verifier that
  // dropped that piece would not see it.
  struct Case {
    const char* what;
    std::optional<std::uint64_t> flip;
    const char* error;  // null when it verifies
  } cases[] = {
      {"the signed package", std::nullopt, nullptr},
      {"one byte changed near its end", kSize - 7, "does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MadePackage package(kSize, c.flip);
    auto verified = verify_minisign_stream(
        key.public_key_setting(), signature,
        [&](char* buffer, std::size_t size) { return package.read(buffer, size); });
    if (c.error) {
      ASSERT_FALSE(verified.ok());
      EXPECT_NE(verified.error().find(c.error), std::string::npos) << verified.error();
    } else {
      EXPECT_TRUE(verified.ok()) << verified.error();
    }
    // This holds for the changed package too: a mismatch shows only after the whole hash is
    // finished.
    EXPECT_EQ(package.read_bytes(), kSize);
    EXPECT_EQ(package.largest_ask(), kVerifyPieceBytes);
    EXPECT_EQ(package.buffers(), 1u);
  }

  int reads = 0;
  auto failed = verify_minisign_stream(key.public_key_setting(), signature,
                                       [&](char*, std::size_t size) -> Result<std::size_t> {
                                         // Two full pieces succeed and the third read fails. The
                                         // reader's error must come out word for word, not as a
                                         // signature mismatch over the part already hashed.
                                         if (++reads == 3) return Err{"the disk went away"};
                                         return size;
                                       });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "the disk went away");
}

TEST(Minisign, RefusesWhatWasNotSignedByTheKey) {
  MinisignKey key, other;
  const std::string package = "the new executable";
  auto sig = key.sign(package);

  auto tampered_comment = sig;
  // Only the comment changes, and its length stays the same. The signature over the package still
  // verifies, so the refusal has to come from the global signature.
  tampered_comment.replace(tampered_comment.find("file:brindleway"), 15, "file:evil-thing");

  struct Case {
    const char* name;
    std::string pubkey, signature, data;
    const char* error_part;
  } cases[] = {
      {"changed package", key.public_key_setting(), sig, package + "!", "does not match"},
      {"other key", other.public_key_setting(), sig, package, "another key"},
      {"trusted comment changed", key.public_key_setting(), tampered_comment, package,
       "trusted comment"},
      {"garbage signature", key.public_key_setting(), "not a signature", package, "not a valid"},
      {"garbage key", "bm90IGEga2V5", sig, package, "not a valid"},
  };
  for (const auto& c : cases) {
    auto result = verify_minisign(c.pubkey, c.signature, c.data);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().find(c.error_part), std::string::npos)
        << c.name << ": " << result.error();
  }
}

TEST(Base64, RoundTripsAndRejectsJunk) {
  // Lengths 0 to 3 cover no padding, two padding characters, one, and none again; the last string
  // holds a zero byte and so needs its length given.
  for (const std::string& s : {std::string(""), std::string("a"), std::string("ab"),
                               std::string("abc"), std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(*decode_base64(encode_base64(s)), s);
  }
  EXPECT_EQ(*decode_base64("YWI"), "ab");  // padding left out
  // The asterisk is outside the alphabet, so the padded and the unpadded attempt both fail.
  EXPECT_FALSE(decode_base64("a*b=").ok());
}

}  // namespace
}  // namespace bw::updater
