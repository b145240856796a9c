#include <pthread.h>

#include <cstring>

#include "base/thread_name.h"

namespace bw::base {

void name_this_thread(const char* name) noexcept {
  // The kernel refuses a name of 16 bytes or more with its terminator; keep the first 15.
  char kept[16] = {};
  std::strncpy(kept, name, sizeof kept - 1);
  pthread_setname_np(pthread_self(), kept);
}

}  // namespace bw::base
