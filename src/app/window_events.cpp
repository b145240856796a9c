// Window events and the second launch.
#include "app/app.h"

namespace bw::app {

// Closing `main` ends the program, or only hides it while close-to-tray is on. Every other event,
// and every event of the overlay windows, is left alone.
void handle_window_event(const shell::Window& window, shell::WindowEvent& event) {
  if (window.label() != "main" || event.kind != shell::WindowEvent::Kind::CloseRequested) return;
  auto app = window.app();
  if (!app.state<Shell>()->tray_on_close->load()) {
    app.exit(0);
    return;
  }
  event.prevent_close = true;
  (void)window.hide();
}

// A second launch only brings the running instance's main window forward; its arguments and
// working directory change nothing.
void on_second_instance(const shell::AppHandle& app, const std::vector<std::string>&,
                        const std::string&) {
  show_main_window(app);
}

}  // namespace bw::app
