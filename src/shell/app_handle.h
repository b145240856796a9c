// The handle to the running application that the program codes against.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/autostart.h"
#include "shell/clock.h"
#include "shell/context.h"
#include "shell/events.h"
#include "shell/input.h"
#include "shell/states.h"
#include "shell/window.h"

namespace bw::shell {

class App;

// A cloneable handle to the running application, usable from any thread.
class AppHandle {
 public:
  AppHandle() = default;

  // The window of that label, or nothing.
  std::optional<Window> window(const std::string& label) const;
  Result<void> emit(const std::string& target, const std::string& event,
                    const Json& payload = nullptr) const;
  void exit(int code) const;
  // Runs a function on the asynchronous task pool; false, and the function dropped, when the pool
  // has no threads yet and not all of its threads can be started.
  bool spawn(std::function<void()> task) const;

  template <typename T>
  std::shared_ptr<T> state() const {
    return states().get<T>();
  }
  template <typename T>
  std::shared_ptr<T> try_state() const {
    return states().try_get<T>();
  }
  StateRegistry& states() const;

  // $XDG_DATA_HOME/<identifier>/logs: the local application-data folder's log folder.
  Result<std::filesystem::path> app_log_dir() const;
  // $XDG_CONFIG_HOME/<identifier>: the roaming application-data folder.
  Result<std::filesystem::path> app_data_dir() const;

  const AppContext& context() const;
  const PackageInfo& package_info() const;
  const std::optional<Icon>& default_icon() const;
  const std::vector<std::string>& args() const;
  const InputState& input() const;
  // The clock the application's long-lived loops wait on.
  Clock& clock() const;
  const Autostart* autostart() const;
  Result<void> create_tray(TraySpec spec) const;

  explicit operator bool() const { return app_ != nullptr; }

 private:
  friend class App;
  friend class Builder;
  friend class Window;
  explicit AppHandle(std::shared_ptr<App> app) : app_(std::move(app)) {}

  std::shared_ptr<App> app_;
};

}  // namespace bw::shell
