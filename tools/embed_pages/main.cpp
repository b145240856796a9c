// embed_pages pages <dist folder> <output.cpp>: the built pages as a compressed C++ table.
// embed_pages icon <image.png> <output.cpp>: a PNG image as RGBA bytes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "embed.h"

namespace fs = std::filesystem;
using bw::Err;
using bw::Result;

namespace {

// Writes through a temporary file, and leaves an unchanged output untouched so that the build
// does not recompile it.
Result<void> write_if_changed(const fs::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream current;
    current << in.rdbuf();
    if (in && current.str() == text) return {};
  }
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return Err{"cannot write " + temporary.string()};
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) return Err{"cannot replace " + path.string() + ": " + ec.message()};
  return {};
}

Result<std::string> pages(const fs::path& dist) {
  auto files = bw::embed::read_tree(dist);
  if (!files) return Err{files.error()};
  bool has_index = false;
  for (const auto& f : *files) has_index = has_index || f.key == "/index.html";
  if (!has_index) return Err{"no index.html in " + dist.string() + ": build the pages first"};
  return bw::embed::pages_source(*files);
}

Result<std::string> icon(const fs::path& png) {
  auto image = bw::embed::read_png_rgba(png);
  if (!image) return Err{image.error()};
  return bw::embed::icon_source(*image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s pages <dist folder> <output.cpp>\n"
                 "       %s icon <image.png> <output.cpp>\n",
                 argv[0], argv[0]);
    return 2;
  }
  std::string mode = argv[1];
  Result<std::string> source = mode == "pages"  ? pages(argv[2])
                               : mode == "icon" ? icon(argv[2])
                                                : Result<std::string>(Err{"unknown mode " + mode});
  if (source) {
    auto written = write_if_changed(argv[3], *source);
    if (written) return 0;
    source = Err{written.error()};
  }
  std::fprintf(stderr, "embed_pages: %s\n", source.error().c_str());
  return 1;
}
