// The embedded pages: the generated table behind the shell's Assets interface.
#include "config/embedded_pages.h"

#include <brotli/decode.h>

#include <algorithm>

#include "config/config.h"

namespace bw::config {

namespace {

// Decompresses a whole Brotli stream; nothing when the data is damaged, truncated or followed by
// stray bytes.
std::optional<shell::Bytes> brotli_decompress(std::span<const std::uint8_t> compressed) {
  // The unique_ptr destroys the decoder on every way out, the failing returns included.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  shell::Bytes out;
  size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::uint8_t chunk[16384];
  // The whole input is offered at once, and each pass empties one chunk into the result: 40000
  // decompressed bytes take passes of 16384, 16384 and 7232.
  for (;;) {
    size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk, next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;
      return out;
    }
    // There is no more input to give, so a decoder that asks for some has met a truncated stream,
    // which is refused along with damaged data.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

// Finds files by exact key, searching the table in order. Nothing is cached: each get()
// decompresses afresh and returns bytes of its own.
class EmbeddedAssets : public shell::Assets {
 public:
  explicit EmbeddedAssets(const EmbeddedTable& table) : table_(table) {}

  std::optional<shell::Bytes> get(std::string_view key) const override {
    auto it = std::find_if(table_.files.begin(), table_.files.end(),
                           [&](const EmbeddedFile& f) { return f.key == key; });
    if (it == table_.files.end()) return std::nullopt;
    return brotli_decompress(it->brotli);
  }

  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& f : table_.files) out.emplace_back(f.key);
    return out;
  }

  // The page's own hashes come first, then the global ones. A key that is no page still gets the
  // global ones: with two page hashes and three global, the page returns five and a script file
  // three.
  std::vector<shell::CspHash> csp_hashes(std::string_view key) const override {
    std::vector<shell::CspHash> out;
    auto page = std::find_if(table_.pages.begin(), table_.pages.end(),
                             [&](const EmbeddedPage& p) { return p.key == key; });
    if (page != table_.pages.end()) append(out, page->hashes);
    append(out, table_.global_hashes);
    return out;
  }

 private:
  static void append(std::vector<shell::CspHash>& out, std::span<const EmbeddedHash> hashes) {
    for (const auto& h : hashes) out.push_back({h.kind, std::string(h.source)});
  }

  // A copy of the spans only: the arrays behind them are not copied and have to outlive this
  // object.
  EmbeddedTable table_;
};

}  // namespace

std::shared_ptr<const shell::Assets> make_embedded_assets(const EmbeddedTable& table) {
  return std::make_shared<EmbeddedAssets>(table);
}

std::shared_ptr<const shell::Assets> embedded_pages() {
  return make_embedded_assets(generated_pages_table());
}

}  // namespace bw::config
