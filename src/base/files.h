// Files the program does not own (its saved position, its log, the League client's lockfile):
// only regular files are read or written, so a directory, a FIFO or a device in their place never
// blocks, throws or floods memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace bw::base {

// The whole file when `path` is (or links to) a regular file of at most `max_bytes`; nothing for
// anything else: missing, unreadable, too big, a directory, a FIFO, a socket or a device.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::size_t max_bytes);

// A descriptor for appending to `path`, creating a regular file when there is none; -1 when it
// cannot be opened or is not a regular file. Never waits for a reader of a FIFO.
int open_regular_for_append(const std::filesystem::path& path);

}  // namespace bw::base
