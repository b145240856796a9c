// Test support: a minisign key pair made at run time, and signatures in both forms.
#pragma once

#include <sodium.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "updater/minisign.h"

namespace bw::updater::testing {

class MinisignKey {
 public:
  MinisignKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }
  // The same key pair every time from a 32-byte seed and an 8-byte key id: a key that a test
  // build compiles in, whose secret is no secret.
  MinisignKey(std::string_view seed, std::string_view key_id) {
    if (sodium_init() < 0 || seed.size() != crypto_sign_SEEDBYTES || key_id.size() != 8)
      std::abort();
    crypto_sign_seed_keypair(public_key_.data(), secret_key_.data(), bytes(seed));
    std::copy(key_id.begin(), key_id.end(), key_id_.begin());
  }

  // The setting form: Base64 of the whole public-key file.
  std::string public_key_setting() const {
    std::string raw = "Ed" + str(key_id_) + str(public_key_);
    return encode_base64("untrusted comment: minisign public key\n" + encode_base64(raw) + "\n");
  }

  using Digest = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

  // A signature file's text; `prehashed` selects "ED" (BLAKE2b-512 of the data) over legacy "Ed".
  std::string sign(std::string_view data, bool prehashed = true,
                   const std::string& trusted_comment = kTrustedComment) const {
    if (prehashed) {
      Digest digest{};
      crypto_generichash(digest.data(), digest.size(), bytes(data), data.size(), nullptr, 0);
      return sign_digest(digest, trusted_comment);
    }
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, bytes(data), data.size(), secret_key_.data());
    return signature_file("Ed", sig, trusted_comment);
  }

  // The pre-hashed signature of data whose BLAKE2b-512 is `digest`: data too large to hold.
  std::string sign_digest(const Digest& digest,
                          const std::string& trusted_comment = kTrustedComment) const {
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, digest.data(), digest.size(), secret_key_.data());
    return signature_file("ED", sig, trusted_comment);
  }

 private:
  static constexpr const char* kTrustedComment = "timestamp:1700000000\tfile:brindleway";

  std::string signature_file(const char* algorithm,
                             const std::array<unsigned char, crypto_sign_BYTES>& sig,
                             const std::string& trusted_comment) const {
    std::string global_message = str(sig) + trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, bytes(global_message), global_message.size(),
                         secret_key_.data());
    return "untrusted comment: signature from minisign secret key\n" +
           encode_base64(algorithm + str(key_id_) + str(sig)) +
           "\ntrusted comment: " + trusted_comment + "\n" + encode_base64(str(global)) + "\n";
  }

  template <size_t N>
  static std::string str(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), a.size());
  }
  static const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace bw::updater::testing
