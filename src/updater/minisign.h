// Verification of minisign signatures (Ed25519, pre-hashed or legacy) with libsodium.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bw::updater {

// The largest package a legacy signature ("Ed") is checked for: that form signs the data itself,
// which libsodium verifies only as one piece in memory, so a larger package is refused unread.
// The pre-hashed form ("ED") is checked as the data streams by, whatever its size.
inline constexpr std::size_t kMaxLegacySignedBytes = 16 * 1024 * 1024;

// `public_key` is the Base64 text of a minisign public-key file; `signature` is the text of a
// minisign signature file, or its Base64 form. Checks the key id, the signature over the data
// (BLAKE2b-512 of the data for the pre-hashed form "ED", the data itself, at most
// kMaxLegacySignedBytes, for the legacy "Ed") and the signature over the trusted comment.
Result<void> verify_minisign(std::string_view public_key, std::string_view signature,
                             std::string_view data);
// The same over a file's contents, read in pieces (a pre-hashed signature never holds it whole).
Result<void> verify_minisign_file(std::string_view public_key, std::string_view signature,
                                  const std::filesystem::path& file);

// Fills at most `size` bytes of `buffer` with the next piece of the data and gives how many it
// wrote, 0 at the end of the data.
using DataReader = std::function<Result<std::size_t>(char* buffer, std::size_t size)>;
// The size of the one buffer that verify_minisign_stream reads into.
inline constexpr std::size_t kVerifyPieceBytes = 64 * 1024;
// The same over data that `read` hands over piece by piece into one buffer of kVerifyPieceBytes:
// for the pre-hashed form nothing more is kept, whatever the data's size.
Result<void> verify_minisign_stream(std::string_view public_key, std::string_view signature,
                                    const DataReader& read);

// Base64 (standard alphabet, padding optional, surrounding blanks ignored).
Result<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

}  // namespace bw::updater
