#include "embed.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace bw::embed {

namespace fs = std::filesystem;

namespace {

Result<Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err{"cannot open " + path.string()};
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Err{"cannot read " + path.string()};
  return bytes;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// ---- Inline scripts and styles --------------------------------------------------------------

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The position of the ">" that ends the tag opened at `pos`, skipping quoted attribute values.
size_t tag_end(std::string_view html, size_t pos) {
  char quote = 0;
  for (; pos < html.size(); ++pos) {
    char c = html[pos];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return pos;
    }
  }
  return std::string_view::npos;
}

// Whether a lower-cased start tag ("<script type=module src=...") has the attribute `name`.
bool has_attribute(std::string_view tag, std::string_view name) {
  size_t i = 1;
  while (i < tag.size() && !is_space(tag[i]) && tag[i] != '>') ++i;  // the tag's own name
  while (i < tag.size()) {
    while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/')) ++i;
    size_t start = i;
    while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') {
      ++i;
    }
    if (tag.substr(start, i - start) == name) return true;
    if (i == start) ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && is_space(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        size_t close = tag.find(tag[i], i + 1);
        i = close == std::string_view::npos ? tag.size() : close + 1;
      } else {
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '>') ++i;
      }
    }
  }
  return false;
}

bool opens(std::string_view lowered, size_t pos, std::string_view name) {
  if (lowered.compare(pos, name.size(), name) != 0) return false;
  size_t next = pos + name.size();
  return next < lowered.size() &&
         (is_space(lowered[next]) || lowered[next] == '>' || lowered[next] == '/');
}

// ---- Generated source -----------------------------------------------------------------------

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      std::array<char, 5> octal{};
      std::snprintf(octal.data(), octal.size(), "\\%03o", c);
      out += octal.data();
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void append_byte_array(std::string& out, const std::string& name, std::span<const std::uint8_t> b) {
  if (b.empty()) {
    out += "constexpr std::span<const std::uint8_t> " + name + "{};\n";
    return;
  }
  out += "constexpr std::uint8_t " + name + "[] = {";
  for (size_t i = 0; i < b.size(); ++i) {
    if (i % 24 == 0) out += "\n   ";
    out += ' ' + std::to_string(b[i]) + ',';
  }
  out += "\n};\n";
}

struct HashEntry {
  bool style = false;
  std::string source;
};

void append_hash_array(std::string& out, const std::string& name,
                       const std::vector<HashEntry>& hashes) {
  if (hashes.empty()) {
    out += "constexpr std::span<const EmbeddedHash> " + name + "{};\n";
    return;
  }
  out += "constexpr EmbeddedHash " + name + "[] = {\n";
  for (const auto& h : hashes) {
    out += std::string("    {") + (h.style ? "kStyle" : "kScript") + ", " + cpp_string(h.source) +
           "},\n";
  }
  out += "};\n";
}

}  // namespace

Result<std::vector<SourceFile>> read_tree(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Err{root.string() + " is not a folder"};
  std::vector<SourceFile> files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto bytes = read_file(it->path());
    if (!bytes) return Err{bytes.error()};
    // Appended rather than "/" + ...: GCC 12 at -O3 reports a false -Wrestrict overlap there.
    std::string key = "/";
    key += it->path().lexically_relative(root).generic_string();
    files.push_back({std::move(key), *bytes});
  }
  if (ec) return Err{"cannot list " + root.string() + ": " + ec.message()};
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

std::string sha256_source(std::span<const std::uint8_t> bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digest_size, EVP_sha256(), nullptr);
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), length) + "'";
}

std::vector<InlineHash> inline_hashes(std::string_view html) {
  const std::string lowered = ascii_lower(html);
  std::vector<InlineHash> hashes;
  size_t pos = 0;
  while ((pos = lowered.find('<', pos)) != std::string::npos) {
    if (lowered.compare(pos, 4, "<!--") == 0) {
      size_t close = lowered.find("-->", pos + 4);
      if (close == std::string::npos) break;
      pos = close + 3;
      continue;
    }
    bool script = opens(lowered, pos, "<script");
    if (!script && !opens(lowered, pos, "<style")) {
      ++pos;
      continue;
    }
    size_t end = tag_end(lowered, pos);
    if (end == std::string::npos) break;
    size_t content = end + 1;
    size_t close = lowered.find(script ? "</script" : "</style", content);
    if (close == std::string::npos) close = lowered.size();
    bool has_src = script && has_attribute(std::string_view(lowered).substr(pos, end - pos), "src");
    if (!has_src) {
      auto text = html.substr(content, close - content);
      hashes.push_back(
          {!script, sha256_source(std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()))});
    }
    pos = close;
  }
  return hashes;
}

Result<Bytes> brotli_compress(std::span<const std::uint8_t> bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) return Err{"the file is too large to compress"};
  Bytes out(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), bytes.data(), &size, out.data())) {
    return Err{"Brotli compression failed"};
  }
  out.resize(size);
  return out;
}

Result<std::string> pages_source(const std::vector<SourceFile>& files) {
  std::string out =
      "// Generated by embed_pages from the built pages. Do not edit.\n"
      "#include \"config/embedded_pages.h\"\n\n"
      "namespace bw::config {\n\nnamespace {\n\n"
      "[[maybe_unused]] constexpr auto kScript = shell::CspHash::Kind::Script;\n"
      "[[maybe_unused]] constexpr auto kStyle = shell::CspHash::Kind::Style;\n\n";
  std::string file_rows;
  std::vector<HashEntry> global;
  std::string page_rows;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& file = files[i];
    auto compressed = brotli_compress(file.bytes);
    if (!compressed) return Err{file.key + ": " + compressed.error()};
    const std::string name = "kFile" + std::to_string(i);
    append_byte_array(out, name, *compressed);
    file_rows += "    {" + cpp_string(file.key) + ", " + name + "},\n";
    if (ends_with(file.key, ".js")) global.push_back({false, sha256_source(file.bytes)});
    if (ends_with(file.key, ".html")) {
      std::vector<HashEntry> own;
      std::string_view html(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
      for (auto& h : inline_hashes(html)) own.push_back({h.style, std::move(h.source)});
      const std::string hashes_name = "kPageHashes" + std::to_string(i);
      append_hash_array(out, hashes_name, own);
      page_rows += "    {" + cpp_string(file.key) + ", " + hashes_name + "},\n";
    }
  }
  append_hash_array(out, "kGlobalHashes", global);
  out += "\nconstexpr EmbeddedFile kFiles[] = {\n" + file_rows + "};\n";
  out += "constexpr EmbeddedPage kPages[] = {\n" + page_rows + "};\n";
  out +=
      "\n}  // namespace\n\n"
      "const EmbeddedTable& generated_pages_table() {\n"
      "  static constexpr EmbeddedTable table{kFiles, kGlobalHashes, kPages};\n"
      "  return table;\n}\n\n}  // namespace bw::config\n";
  return out;
}

Result<RgbaImage> read_png_rgba(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return Err{path.string() + ": " + image.message};
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, Bytes(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return Err{path.string() + ": " + message};
  }
  return out;
}

std::string icon_source(const RgbaImage& image) {
  std::string out =
      "// Generated by embed_pages from the window icon. Do not edit.\n"
      "#include \"config/embedded_pages.h\"\n\n"
      "namespace bw::config {\n\nnamespace {\n\n";
  append_byte_array(out, "kRgba", image.rgba);
  out += "\n}  // namespace\n\nconst EmbeddedImage& generated_default_icon() {\n";
  out += "  static constexpr EmbeddedImage image{" + std::to_string(image.width) + ", " +
         std::to_string(image.height) + ", kRgba};\n";
  out += "  return image;\n}\n\n}  // namespace bw::config\n";
  return out;
}

}  // namespace bw::embed
