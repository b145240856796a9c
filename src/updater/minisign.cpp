/*
 * Checks minisign signatures over data held in memory, read from a file or handed over by a
 * callback, and converts Base64. The verifying entry points all end in verify_pieces, which parses
 * the key and the signature, compares their key ids, pulls the data through a sink and then checks
 * two Ed25519 signatures. Data is asked for only once the key and signature have parsed and their
 * ids match. The first failure ends the check and is returned as the Result's error.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <vector>

namespace bw::updater {

namespace {

constexpr size_t kKeyIdBytes = 8;
// Decoded sizes: two algorithm bytes, the key id, then the key or signature, so 2 + 8 + 32 = 42
// bytes here and 2 + 8 + 64 = 74 below.
constexpr size_t kPublicKeyBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr size_t kSignatureBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;

std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// The lines are views into text, which must outlive them. Empty lines are kept, because
// parse_signature goes by position, but a final line break adds none: "a\n\nb\n" gives a, an empty
// line and b.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A minisign file's text from a setting that holds it either plainly or Base64-encoded.
std::string file_text(std::string_view setting) {
  auto trimmed = trim(setting);
  if (starts_with(trimmed, "untrusted comment:")) return std::string(trimmed);
  auto decoded = decode_base64(trimmed);
  // Text that does not decode goes on as it stands, and the parsers give the verdict on it.
  return decoded ? *decoded : std::string(trimmed);
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

Result<PublicKey> parse_public_key(std::string_view setting) {
  // Kept in a named local because lines and key_line point into it.
  const std::string text = file_text(setting);
  auto lines = lines_of(text);
  std::string_view key_line;
  // The first line that is neither blank nor an untrusted comment is the key. With no such line
  // key_line stays empty, decodes to nothing and fails the size check.
  for (auto line : lines) {
    if (!starts_with(line, "untrusted comment:") && !trim(line).empty()) {
      key_line = trim(line);
      break;
    }
  }
  auto raw = decode_base64(key_line);
  if (!raw || raw->size() != kPublicKeyBytes || raw->substr(0, 2) != "Ed") {
    return Err{"the update public key is not a valid minisign public key"};
  }
  PublicKey pk;
  std::copy_n(raw->begin() + 2, kKeyIdBytes, pk.key_id.begin());
  std::copy_n(raw->begin() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES, pk.key.begin());
  return pk;
}

struct Signature {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

Result<Signature> parse_signature(std::string_view setting) {
  const std::string text = file_text(setting);
  auto lines = lines_of(text);
  // The four lines are found by position: untrusted comment, signature, trusted comment, global
  // signature. The count is tested first so that the indexes exist; lines after the fourth are
  // ignored.
  if (lines.size() < 4 || !starts_with(lines[0], "untrusted comment:") ||
      !starts_with(lines[2], "trusted comment: ")) {
    return Err{"the update signature is not a valid minisign signature"};
  }
  auto raw = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!raw || raw->size() != kSignatureBytes || !global || global->size() != crypto_sign_BYTES) {
    return Err{"the update signature is not a valid minisign signature"};
  }
  Signature sig;
  auto algorithm = raw->substr(0, 2);
  if (algorithm == "ED") {
    sig.prehashed = true;
  } else if (algorithm != "Ed") {
    return Err{"the update signature uses an unknown algorithm"};
  }
  std::copy_n(raw->begin() + 2, kKeyIdBytes, sig.key_id.begin());
  std::copy_n(raw->begin() + 2 + kKeyIdBytes, crypto_sign_BYTES, sig.signature.begin());
  // The signed comment starts after the prefix and its space. It is not trimmed, since one byte
  // more or less would make the global signature fail.
  sig.trusted_comment = std::string(lines[2].substr(std::string_view("trusted comment: ").size()));
  std::copy_n(global->begin(), crypto_sign_BYTES, sig.global_signature.begin());
  return sig;
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (sodium_init() < 0) return Err{"libsodium could not be initialised"};
  text = trim(text);
  // Four characters give three bytes, and the extra three leave room for an unpadded rest: "YWI"
  // gets 0 * 3 + 3 = 3 bytes and needs 2.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the call can stop at a foreign character and still succeed, so comparing
  // end with the text's end is what refuses trailing junk.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    // Retry without padding, which some writers leave out.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
      return Err{"not valid Base64"};
    }
  }
  out.resize(length);
  return out;
}

std::string encode_base64(std::string_view data) {
  // The length counts the terminator that the call writes: three bytes of data need 5 characters,
  // cut back to 4 below.
  std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes(data), data.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

namespace {

// Takes the data to verify piece by piece; false when no more is wanted.
using DataSink = std::function<bool(std::string_view)>;

// Checks `signature` against the data that `feed` hands over in pieces: for the pre-hashed form
// the pieces are hashed as they come, for the legacy form they are gathered whole first, up to
// kMaxLegacySignedBytes.
Result<void> verify_pieces(std::string_view public_key, std::string_view signature,
                           const std::function<Result<void>(const DataSink&)>& feed) {
  if (sodium_init() < 0) return Err{"libsodium could not be initialised"};
  auto pk = parse_public_key(public_key);
  if (!pk) return Err{pk.error()};
  auto sig = parse_signature(signature);
  if (!sig) return Err{sig.error()};
  // The id only tells which key was meant; the proof lies in the two signature checks below. A
  // mismatch is found here before any data is read.
  if (pk->key_id != sig->key_id) {
    return Err{"the update was signed with another key than the configured public key"};
  }

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  std::string whole;
  crypto_generichash_state state;
  // The output length is a parameter of the hash itself, so init and final must be given the same
  // one, here 64 bytes.
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  bool too_big = false;
  auto fed = feed([&](std::string_view piece) {
    if (sig->prehashed) {
      crypto_generichash_update(&state, bytes(piece), piece.size());
    } else if (piece.size() > kMaxLegacySignedBytes - whole.size()) {
      too_big = true;
      return false;
    } else {
      whole.append(piece);
    }
    return true;
  });
  if (!fed) return Err{fed.error()};
  static_assert(kMaxLegacySignedBytes == 16 * 1024 * 1024, "the refusal below names the size");
  // A feed stopped by the sink still returns success, so only this flag tells a refused package
  // from one gathered to its end.
  if (too_big) {
    return Err{
        "the update is signed in minisign's legacy form, which is checked only for packages "
        "up to 16 MiB: a larger package must be signed in the pre-hashed form"};
  }
  const unsigned char* message = bytes(whole);
  size_t message_length = whole.size();
  // In the pre-hashed form whole has stayed empty, and the digest is the signed message.
  if (sig->prehashed) {
    crypto_generichash_final(&state, digest.data(), digest.size());
    message = digest.data();
    message_length = digest.size();
  }
  if (crypto_sign_verify_detached(sig->signature.data(), message, message_length, pk->key.data()) !=
      0) {
    return Err{"the update's signature does not match the package"};
  }

  // The global signature covers the first signature's 64 bytes followed by the comment, which ties
  // the two together: a comment taken from another signature fails here.
  std::string global(reinterpret_cast<const char*>(sig->signature.data()), sig->signature.size());
  global += sig->trusted_comment;
  if (crypto_sign_verify_detached(sig->global_signature.data(), bytes(global), global.size(),
                                  pk->key.data()) != 0) {
    return Err{"the update's trusted comment signature does not verify"};
  }
  return {};
}

}  // namespace

Result<void> verify_minisign(std::string_view public_key, std::string_view signature,
                             std::string_view data) {
  return verify_pieces(public_key, signature, [&](const DataSink& sink) -> Result<void> {
    // All the data goes in as one piece, so the sink's answer has nothing left to stop; a refusal
    // shows in too_big.
    sink(data);
    return {};
  });
}

Result<void> verify_minisign_stream(std::string_view public_key, std::string_view signature,
                                    const DataReader& read) {
  return verify_pieces(public_key, signature, [&](const DataSink& sink) -> Result<void> {
    std::vector<char> buffer(kVerifyPieceBytes);
    for (;;) {
      auto got = read(buffer.data(), buffer.size());
      if (!got) return Err{got.error()};
      // The end of the data and a sink that wants no more both finish without an error. The min
      // keeps the view inside the buffer if read reports more than it was asked for.
      if (*got == 0 || !sink({buffer.data(), std::min(*got, buffer.size())})) return {};
    }
  });
}

Result<void> verify_minisign_file(std::string_view public_key, std::string_view signature,
                                  const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string unreadable = "cannot read the downloaded update " + file.string();
  return verify_minisign_stream(public_key, signature,
                                [&](char* buffer, std::size_t size) -> Result<std::size_t> {
                                  // A file that did not open is reported at the first read, so a
                                  // bad key or signature is reported ahead of it.
                                  if (!in.is_open()) return Err{unreadable};
                                  // The read that reaches the end still delivers its bytes, and
                                  // the next call gives 0. A file of 300018 bytes takes four reads
                                  // of 65536, one of 37874, then the 0.
                                  if (in.eof()) return std::size_t{0};
                                  in.read(buffer, static_cast<std::streamsize>(size));
                                  // Tests bad and not fail, because a short last read sets the
                                  // fail bit too and is no error.
                                  if (in.bad()) return Err{unreadable};
                                  return static_cast<std::size_t>(in.gcount());
                                });
}

}  // namespace bw::updater
