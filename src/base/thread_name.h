// Names the calling thread, so that a process list, a debugger or a profiler tells the program's
// threads apart (the live connection, the League client requests, the overlay loop, ...).
#pragma once

namespace bw::base {

// At most 15 characters are kept on Linux; a name that cannot be set is left unset.
void name_this_thread(const char* name) noexcept;

}  // namespace bw::base
