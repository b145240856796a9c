// The six windows of the configuration: apart from the rest of it, so that the Windows build,
// which has no embedded pages yet, creates the same windows.
#include "config/config.h"

namespace bw::config {

std::vector<shell::WindowConfig> windows() {
  auto overlay_window = [](std::string label, std::string page, std::string title, double w,
                           double h) {
    shell::WindowConfig c;
    c.label = std::move(label);
    c.page = std::move(page);
    c.title = std::move(title);
    c.width = w;
    c.height = h;
    c.resizable = false;
    c.focus = false;
    c.always_on_top = true;
    c.skip_taskbar = true;
    c.shadow = false;
    return c;
  };
  shell::WindowConfig main;
  main.label = "main";
  main.page = "index.html";
  main.title = "Brindleway";
  main.width = 1080;
  main.height = 760;
  main.min_width = 760;
  main.min_height = 560;
  main.backdrop = "micaDark";
  return {
      main,
      overlay_window("overlay", "overlay.html", "Brindleway Overlay", 340, 560),
      overlay_window("lanes", "lanes.html", "Brindleway Lanes", 220, 600),
      overlay_window("minimap", "minimap.html", "Brindleway Minimap", 640, 640),
      overlay_window("hud", "hud.html", "Brindleway HUD", 720, 540),
      overlay_window("scout", "scout.html", "Brindleway Scouting", 300, 420),
  };
}

}  // namespace bw::config
