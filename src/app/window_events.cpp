// Window events and the second launch.
#include "app/app.h"

namespace bw::app {

void handle_window_event(const shell::Window&, shell::WindowEvent&) {}

void on_second_instance(const shell::AppHandle& app, const std::vector<std::string>&,
                        const std::string&) {
  show_main_window(app);
}

}  // namespace bw::app
