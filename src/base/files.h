// Files the program does not own (its saved position, its log, the League client's lockfile):
// only regular files are read or written, so a directory, a FIFO or a device in their place never
// blocks, throws or floods memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bw::base {

// The whole file when `path` is (or links to) a regular file of at most `max_bytes`; nothing for
// anything else: missing, unreadable, too big, a directory, a FIFO, a socket or a device.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes);

// Appends `text` to `path`, creating a regular file when there is none; false when it cannot be
// opened, is not a regular file (a link at `path` is never followed) or the write fails. Never
// waits for a reader of a FIFO. The text lands whole or not at all: what a full disk took of it
// is cut off again (or, when another writer appended meanwhile, ended with a line feed if the
// text ends with one), so that the next text never joins a torn piece.
bool append_to_regular_file(const std::filesystem::path& path, std::string_view text);

// Writes the whole text to a fresh temporary file beside `path` (a new name, created exclusively,
// so nothing that already stands beside it is ever opened: a FIFO cannot make it wait), flushed
// to the disk, and renames it over `path`, so the file is either the old text or the new one,
// never a torn mix; false (and the old file left as it was) when any step fails.
bool write_file_atomically(const std::filesystem::path& path, std::string_view text);

// True when the process cannot open one more file for want of descriptors (its own limit or the
// system's): then a file that cannot be read says nothing of whether it is there. Always false on
// Windows, where handles run out only with memory.
bool descriptors_exhausted();

}  // namespace bw::base
