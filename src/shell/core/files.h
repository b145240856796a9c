// The reading and writing of files the program does not own lives in the base module, below the
// log; the shell reads its own such files (the autostart entry, /proc) through it.
#pragma once

#include "base/files.h"

namespace bw::shell {

using base::read_regular_file;

}  // namespace bw::shell
