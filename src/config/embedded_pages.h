// The embedded pages' tables as the build generates them, and the reader the shell serves from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "shell/shell.h"

namespace bw::config {

struct EmbeddedFile {
  std::string_view key;                  // "/index.html", "/assets/main-XXXXXXXX.js"
  std::span<const std::uint8_t> brotli;  // the file's bytes, Brotli-compressed
};

struct EmbeddedHash {
  shell::CspHash::Kind kind = shell::CspHash::Kind::Script;
  std::string_view source;  // "'sha256-<base64>'"
};

// An HTML page and the hashes of its own inline scripts and styles.
struct EmbeddedPage {
  std::string_view key;
  std::span<const EmbeddedHash> hashes;
};

struct EmbeddedTable {
  std::span<const EmbeddedFile> files;
  std::span<const EmbeddedHash> global_hashes;  // one per script file
  std::span<const EmbeddedPage> pages;
};

struct EmbeddedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

// Generated from pages/dist at build time.
const EmbeddedTable& generated_pages_table();
// Generated from icons/32x32.png at build time.
const EmbeddedImage& generated_default_icon();

// The shell's view of a table: files decompressed on every read. The table must outlive it.
std::shared_ptr<const shell::Assets> make_embedded_assets(const EmbeddedTable& table);

}  // namespace bw::config
