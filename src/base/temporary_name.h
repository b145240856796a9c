// The name of a fresh temporary file beside a file that is about to be replaced, shared by the
// Linux and Windows halves of write_file_atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace bw::base {

// How many names are tried before giving up, when each one already stands there.
inline constexpr int kTemporaryNameAttempts = 16;

// "<name>.tmp-<16 random hex digits>", in the same folder, so the rename stays on one file system.
inline std::filesystem::path temporary_name_beside(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789abcdef";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits = random();
  std::string suffix = ".tmp-";
  for (int i = 0; i < 16; ++i, bits >>= 4) suffix += kHex[bits & 0xF];
  std::filesystem::path temp = path;
  temp += suffix;
  return temp;
}

}  // namespace bw::base
