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
#include "overlay/clock.h"
#include "overlay/overlay.h"
#include "panel_pos/panel_pos.h"
#include "shell/builder.h"
#include "shell/headless/headless.h"

namespace bw::overlay::testing {

// Time moves only when a loop sleeps; `on_sleep` lets a test change the world at each sleep.
class FakeClock : public Clock {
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
class TestApp {
 public:
  explicit TestApp(std::optional<std::filesystem::path> folder = std::nullopt,
                   shell::Monitor primary = shell::headless::HeadlessBackend::default_monitor()) {
    auto backend = std::make_unique<shell::headless::HeadlessBackend>(
        [this](const shell::Json& line) {
          std::lock_guard lock(mu_);
          lines_.push_back(line);
        },
        std::move(primary));
    backend_ = backend.get();
    shell::AppContext context;
    context.config.identifier = "test.brindleway";
    context.config.windows = config::windows();
    panel = panel_pos::PanelPos::load(folder);
    shell::Builder builder;
    builder.manage(overlays).manage(panel).args({"brindleway"});
    handle = builder.build(std::move(context), std::move(backend));
    loop_ = std::thread([app = handle] { (void)shell::Builder::run(app); });
    backend_->wait_ready(std::chrono::seconds(5));
  }
  ~TestApp() {
    backend_->request_exit(0);
    loop_.join();
  }

  // The output lines since the last call.
  std::vector<shell::Json> take() {
    std::lock_guard lock(mu_);
    return std::exchange(lines_, {});
  }
  std::optional<shell::headless::WindowState> window(const std::string& label) const {
    return backend_->window_state(label);
  }
  shell::headless::HeadlessBackend& backend() { return *backend_; }

  std::shared_ptr<Overlays> overlays = std::make_shared<Overlays>();
  std::shared_ptr<panel_pos::PanelPos> panel;
  shell::AppHandle handle;

 private:
  shell::headless::HeadlessBackend* backend_ = nullptr;
  std::thread loop_;
  std::mutex mu_;
  std::vector<shell::Json> lines_;
};

// A window operation line as the headless backend reports it.
inline shell::Json op(const std::string& label, const std::string& name,
                      shell::Json extra = shell::Json::object()) {
  shell::Json line = {{"label", label}, {"op", name}};
  line.update(extra);
  return {{"window", line}};
}

inline shell::Json event(const std::string& target, const std::string& name) {
  return {{"event", {{"target", target}, {"name", name}, {"payload", nullptr}}}};
}

}  // namespace bw::overlay::testing
