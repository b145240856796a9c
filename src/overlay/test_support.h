// Test helpers: a fake clock and a running headless application with the six configured windows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "config/config.h"
#include "overlay/overlay.h"
#include "panel_pos/panel_pos.h"
#include "shell/builder.h"
#include "shell/clock.h"
#include "shell/headless/headless.h"
#include "shell/headless/testing/test_app.h"

namespace bw::overlay::testing {

// Time moves only when a loop sleeps; `on_sleep` lets a test change the world at each sleep.
class FakeClock : public shell::Clock {
 public:
  TimePoint now() const override { return now_; }
  void sleep_for(std::chrono::milliseconds duration) override {
    now_ += duration;
    if (on_sleep) on_sleep();
  }
  void advance(std::chrono::milliseconds duration) { now_ += duration; }
  std::function<void()> on_sleep;

 private:
  TimePoint now_{std::chrono::seconds(1000)};
};

// The program's windows on the headless backend, with `Overlays` and `PanelPos` registered.
class TestApp : public shell::testing::HeadlessApp {
 public:
  explicit TestApp(const std::optional<std::filesystem::path>& folder = std::nullopt,
                   shell::Monitor primary = shell::headless::HeadlessBackend::default_monitor())
      : TestApp(std::make_shared<Overlays>(), panel_pos::PanelPos::load(folder),
                std::move(primary)) {}

  std::shared_ptr<Overlays> overlays;
  std::shared_ptr<panel_pos::PanelPos> panel;
  shell::AppHandle handle;

 private:
  TestApp(std::shared_ptr<Overlays> overlays, std::shared_ptr<panel_pos::PanelPos> panel,
          shell::Monitor primary)
      : HeadlessApp(shell::Builder().manage(overlays).manage(panel).args({"brindleway"}),
                    program_windows(), std::move(primary)),
        overlays(std::move(overlays)),
        panel(std::move(panel)),
        handle(HeadlessApp::handle()) {}

  static shell::AppContext program_windows() {
    shell::AppContext context;
    context.config.identifier = "test.brindleway";
    context.config.windows = config::windows();
    return context;
  }
};

// A window operation line as the headless backend reports it.
inline shell::Json op(const std::string& label, const std::string& name,
                      const shell::Json& extra = shell::Json::object()) {
  shell::Json line = {{"label", label}, {"op", name}};
  line.update(extra);
  return {{"window", line}};
}

inline shell::Json event(const std::string& target, const std::string& name) {
  return {{"event", {{"target", target}, {"name", name}, {"payload", nullptr}}}};
}

}  // namespace bw::overlay::testing
