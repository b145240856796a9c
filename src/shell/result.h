// Result lives in the base module, below every other; this name stays for the shell's headers.
#pragma once

#include "base/result.h"
