// Test support: an application built by a Builder on the headless backend, run on a thread of its
// own, with page calls into it that wait for their answer and the lines the backend reported.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/builder.h"
#include "shell/headless/headless.h"

namespace bw::shell::testing {

struct Answer {
  bool ok = false;
  std::string text;  // the JSON text of the value, or of the error string
  bool operator==(const Answer&) const = default;
};

// One window, `main`, for an application of identifier "test.app".
inline AppContext one_window_context() {
  AppContext context;
  context.config.identifier = "test.app";
  WindowConfig main;
  main.label = "main";
  context.config.windows = {main};
  return context;
}

class HeadlessApp {
 public:
  explicit HeadlessApp(const Builder& builder, AppContext context = one_window_context(),
                       Monitor primary = headless::HeadlessBackend::default_monitor()) {
    auto backend = std::make_unique<headless::HeadlessBackend>(
        [lines = lines_](const Json& line) { lines->add(line); }, std::move(primary));
    backend_ = backend.get();
    handle_ = builder.build(std::move(context), std::move(backend));
    loop_ = std::thread([app = handle_] { (void)Builder::run(app); });
    backend_->wait_ready(std::chrono::seconds(10));
  }
  ~HeadlessApp() {
    backend_->request_exit(0);
    loop_.join();
  }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  headless::HeadlessBackend& backend() { return *backend_; }
  const AppHandle& handle() const { return handle_; }

  // Calls a command from the `main` window and waits for its answer.
  Answer call(const std::string& command, Json args = Json::object()) {
    return call_async(command, std::move(args)).get();
  }
  std::future<Answer> call_async(const std::string& command, Json args = Json::object()) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    backend_->call("main", command, std::move(args), [answer](bool ok, const std::string& text) {
      answer->set_value({ok, text});
    });
    return future;
  }

  // The lines the backend reported since the last call.
  std::vector<Json> take() { return lines_->take(); }
  std::optional<headless::WindowState> window(const std::string& label) const {
    return backend_->window_state(label);
  }

 private:
  // Shared with the backend, so that threads of the program that outlive a test never write
  // into a finished fixture.
  struct Lines {
    std::mutex mu;
    std::vector<Json> lines;
    void add(const Json& line) {
      std::lock_guard lock(mu);
      lines.push_back(line);
    }
    std::vector<Json> take() {
      std::lock_guard lock(mu);
      return std::exchange(lines, {});
    }
  };

  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  headless::HeadlessBackend* backend_ = nullptr;
  AppHandle handle_;
  std::thread loop_;
};

}  // namespace bw::shell::testing
