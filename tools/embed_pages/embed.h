// Build-time embedding: the built pages become a Brotli-compressed C++ table with the hashes that
// the content security policy admits, and the window icon becomes RGBA bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace bw::embed {

using Bytes = std::vector<std::uint8_t>;

struct SourceFile {
  std::string key;  // rooted at "/", with "/" separators
  Bytes bytes;
};

struct InlineHash {
  bool style = false;  // an inline <style> rather than an inline <script>
  std::string source;  // "'sha256-<base64>'"
};

// Every regular file under `root`, sorted by key.
Result<std::vector<SourceFile>> read_tree(const std::filesystem::path& root);

// "'sha256-<base64>'" of the bytes, the form a policy source takes.
std::string sha256_source(std::span<const std::uint8_t> bytes);

// The hashes of a page's inline scripts and styles, in document order. Scripts with a `src`
// attribute are files and have no inline hash.
std::vector<InlineHash> inline_hashes(std::string_view html);

Result<Bytes> brotli_compress(std::span<const std::uint8_t> bytes);

// The C++ source of the file table, the global script hashes and the HTML page table.
Result<std::string> pages_source(const std::vector<SourceFile>& files);

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;
};

Result<RgbaImage> read_png_rgba(const std::filesystem::path& path);

// The C++ source of the default window icon.
std::string icon_source(const RgbaImage& image);

}  // namespace bw::embed
