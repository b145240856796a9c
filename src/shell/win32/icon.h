// The default window icon on Windows: the executable's icon resource, read into RGBA.
#pragma once

#include <windows.h>

#include <optional>

#include "shell/shell.h"

namespace bw::shell::win32 {

// The executable's icon group (its resource script names it 32512).
inline constexpr int kAppIconId = 32512;

// The size to load it at: the system's large icon size (SM_CXICON, SM_CYICON); a dimension the
// system reports as zero or less becomes 32.
Size default_icon_size(int reported_width, int reported_height);

// Icon resource `id` of `module` at `size` (the system picks and scales the best image), as RGBA;
// nothing when it is missing or has only a monochrome mask.
std::optional<Icon> load_icon(HMODULE module, int id, Size size);

// The application's icon from this executable at the system's large icon size.
std::optional<Icon> load_default_icon();

}  // namespace bw::shell::win32
