// Test support: an application on the headless backend, run on a thread of its own (one a Builder
// assembles, or a whole program with its own start), with page calls into it that wait for their
// answer, the lines the backend reported and, for a program, the manual clock its loops wait on.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "shell/builder.h"
#include "shell/core/testing/manual_clock.h"
#include "shell/headless/headless.h"

namespace bw::shell::testing {

struct Answer {
  bool ok = false;
  std::string text;  // the JSON text of the value, or of the error string
  bool operator==(const Answer&) const = default;
  // The value, or the error string, read back; null when the call went unanswered.
  Json value() const { return text.empty() ? Json() : Json::parse(text); }
};

// Permissions that grant every command, for the tests of the commands themselves.
class AllowAll : public Permissions {
 public:
  bool allows(std::string_view, std::string_view, std::string_view, bool) const override {
    return true;
  }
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
  // A whole program: builds its application on `backend` with `clock` for its loops, runs it and
  // returns the exit code (the way a process entry does).
  using Program =
      std::function<int(std::unique_ptr<headless::HeadlessBackend> backend, Clock& clock)>;

  // The application `builder` assembles, run with Builder::run.
  explicit HeadlessApp(const Builder& builder, AppContext context = one_window_context(),
                       Monitor primary = headless::HeadlessBackend::default_monitor()) {
    auto backend = make_backend(std::move(primary));
    handle_ = builder.build(std::move(context), std::move(backend));
    loop_ = std::thread([app = handle_, &code = code_] {
      auto code_or_error = Builder::run(app);
      code = code_or_error ? *code_or_error : -1;
    });
    started_ = backend_->wait_ready(std::chrono::seconds(10));
  }
  // A whole program on a manual clock of its own; time stands still until the test moves it.
  explicit HeadlessApp(Program program) : clock_(&lasting_manual_clock()) {
    auto backend = make_backend(headless::HeadlessBackend::default_monitor());
    loop_ = std::thread([program = std::move(program), backend = std::move(backend), clock = clock_,
                         &code = code_]() mutable { code = program(std::move(backend), *clock); });
    started_ = backend_->wait_ready(std::chrono::seconds(10));
  }
  // Ends the loop unless it has ended already.
  ~HeadlessApp() {
    if (!loop_.joinable()) return;
    backend_->request_exit(0);
    loop_.join();
  }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  // Whether the loop ran and the application's setup was done within the time.
  bool started() const { return started_; }
  headless::HeadlessBackend& backend() { return *backend_; }
  // The built application's handle; empty for a program, which builds its own.
  const AppHandle& handle() const { return handle_; }
  // A program's clock.
  ManualClock& clock() { return *clock_; }
  std::thread::id loop_thread() const { return loop_.get_id(); }

  // Waits for the loop to end and returns the exit code (-1 when Builder::run failed).
  int wait_exit() {
    if (loop_.joinable()) loop_.join();
    return code_;
  }

  // Calls a command from the `main` window and waits for its answer.
  Answer call(const std::string& command, Json args = Json::object()) {
    return call_async(command, std::move(args)).get();
  }
  std::future<Answer> call_async(const std::string& command, Json args = Json::object()) {
    return call_async(command, std::move(args), "main");
  }
  // Calls a command as a page of `window` would, with JSON arguments or a byte payload.
  std::future<Answer> call_async(const std::string& command, std::variant<Json, Bytes> payload,
                                 const std::string& window) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    backend_->call(window, command, std::move(payload), [answer](bool ok, const std::string& text) {
      answer->set_value({ok, text});
    });
    return future;
  }

  // The lines the backend reported since the last call.
  std::vector<Json> take() { return lines_->take(); }
  // Waits until a line reported and not yet taken matches; false when none did within the time.
  template <typename Pred>
  bool wait_for_line(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return lines_->wait_for(pred, timeout);
  }
  std::optional<headless::WindowState> window(const std::string& label) const {
    return backend_->window_state(label);
  }

 private:
  // Shared with the backend, so that threads of the program that outlive a test never write
  // into a finished fixture.
  struct Lines {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Json> lines;
    void add(const Json& line) {
      {
        std::lock_guard lock(mu);
        lines.push_back(line);
      }
      cv.notify_all();
    }
    std::vector<Json> take() {
      std::lock_guard lock(mu);
      return std::exchange(lines, {});
    }
    template <typename Pred>
    bool wait_for(Pred pred, std::chrono::milliseconds timeout) {
      std::unique_lock lock(mu);
      return cv.wait_for(lock, timeout,
                         [&] { return std::any_of(lines.begin(), lines.end(), pred); });
    }
  };

  std::unique_ptr<headless::HeadlessBackend> make_backend(Monitor primary) {
    auto backend = std::make_unique<headless::HeadlessBackend>(
        [lines = lines_](const Json& line) { lines->add(line); }, std::move(primary));
    backend_ = backend.get();
    return backend;
  }

  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  headless::HeadlessBackend* backend_ = nullptr;
  AppHandle handle_;
  ManualClock* clock_ = nullptr;
  std::thread loop_;
  int code_ = -1;
  bool started_ = false;
};

}  // namespace bw::shell::testing
