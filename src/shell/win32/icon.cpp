/*
 * Turns an icon resource into a plain RGBA pixel buffer. load_default_icon passes the system's
 * icon metrics through default_icon_size and hands the result to load_icon, which loads the icon,
 * takes its colour bitmap, copies the pixels out and reorders their channels. A failed load, query
 * or copy gives nothing.
 */
#include "shell/win32/icon.h"

namespace bw::shell::win32 {

Size default_icon_size(int reported_width, int reported_height) {
  auto side = [](int reported) { return static_cast<std::uint32_t>(reported > 0 ? reported : 32); };
  return {side(reported_width), side(reported_height)};
}

std::optional<Icon> load_icon(HMODULE module, int id, Size size) {
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                             static_cast<int>(size.width),
                                             static_cast<int>(size.height), LR_DEFAULTCOLOR));
  if (!icon) return std::nullopt;
  ICONINFO info{};
  const bool have_info = GetIconInfo(icon, &info);
  // GetIconInfo made its own copies of the bitmaps, so the icon can go now, on success and failure
  // alike. Those copies are ours to delete.
  DestroyIcon(icon);
  if (!have_info) return std::nullopt;
  if (info.hbmMask) DeleteObject(info.hbmMask);
  // An icon of a mask alone has no colours to show.
  if (!info.hbmColor) return std::nullopt;

  Icon out;
  out.width = size.width;
  out.height = size.height;
  // Four bytes a pixel, so 32 by 32 takes 4096; rows of 32-bit pixels need no padding.
  out.rgba.resize(std::size_t{size.width} * size.height * 4);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = static_cast<LONG>(size.width);
  format.bmiHeader.biHeight = -static_cast<LONG>(size.height);  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, info.hbmColor, 0, size.height, out.rgba.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  // GetDIBits returns the number of rows copied; a partial image is dropped.
  if (rows != static_cast<int>(size.height)) return std::nullopt;
  // Windows keeps blue, green, red, alpha.
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::swap(out.rgba[i], out.rgba[i + 2]);
  return out;
}

std::optional<Icon> load_default_icon() {
  return load_icon(GetModuleHandleW(nullptr), kAppIconId,
                   default_icon_size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
}

}  // namespace bw::shell::win32
