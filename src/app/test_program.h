// Test fixture: the whole program (same run, setup hook and dispatcher) on the headless backend,
// each test with folders of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "config/config.h"
#include "shell/headless/headless.h"

namespace bw::app::testing {

namespace fs = std::filesystem;
using shell::Json;

// What the backend reported. Shared with the backend, so that threads of the program that outlive
// a test never write into a finished fixture.
struct Reports {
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
  // Waits until a reported line matches; false when none did within the time.
  template <typename Pred>
  bool wait_for(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, timeout,
                       [&] { return std::any_of(lines.begin(), lines.end(), pred); });
  }
  std::vector<Json> snapshot() {
    std::lock_guard lock(mu);
    return lines;
  }
};

inline bool is_window_op(const Json& line, const std::string& label, const std::string& op) {
  return line.contains("window") && line["window"].value("label", "") == label &&
         line["window"].value("op", "") == op;
}

struct Answer {
  bool ok = false;
  Json value;  // the value, or the error text as a JSON string
};

class RunningProgram : public ::testing::Test {
 protected:
  // Starts the program; `data_home` replaces the per-user data folder (the log's parent).
  void start(const std::vector<std::string>& args = {"brindleway"},
             const std::optional<fs::path>& data_home = std::nullopt) {
    if (root_.empty()) make_root();
    // NOLINTBEGIN(concurrency-mt-unsafe): set before the program's threads start
    setenv("XDG_DATA_HOME", data_home.value_or(root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    // NOLINTEND(concurrency-mt-unsafe)
    auto reports = reports_;
    auto backend = std::make_unique<shell::headless::HeadlessBackend>(
        [reports](const Json& line) { reports->add(line); });
    backend_ = backend.get();
    loop_ = std::thread([this, args, backend = std::move(backend)]() mutable {
      code_ = run(args, std::move(backend), config::build_app_context);
    });
    ASSERT_TRUE(backend_->wait_ready(std::chrono::seconds(10)));
  }

  // The test's own folder, emptied; later starts in the same test reuse it.
  void make_root() {
    root_ = fs::temp_directory_path() /
            ("bw-app-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
  }

  void TearDown() override {
    if (loop_.joinable()) {
      backend_->request_exit(0);
      loop_.join();
    }
    fs::remove_all(root_);
  }

  // Calls a command as a page of `window` would, and waits for its answer.
  Answer call(const std::string& command, std::variant<Json, shell::Bytes> payload,
              const std::string& window = "main") {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    backend_->call(window, command, std::move(payload), [answer](bool ok, const std::string& text) {
      answer->set_value({ok, Json::parse(text)});
    });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << command << " was not answered";
      return {};
    }
    return future.get();
  }

  // Waits for the program to end and returns its exit code.
  int wait_exit() {
    loop_.join();
    return code_;
  }

  // Waits until the loop has handled everything posted before.
  void settle() {
    backend_->run_sync([] {});
  }

  bool main_visible() { return backend_->window_state("main").value().visible; }

  std::string log_text() {
    std::ifstream in(root_ / "data" / "app.thornmere.brindleway" / "logs" / "brindleway.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
  std::shared_ptr<Reports> reports_ = std::make_shared<Reports>();
  shell::headless::HeadlessBackend* backend_ = nullptr;
  std::thread loop_;
  int code_ = -1;
};

}  // namespace bw::app::testing
