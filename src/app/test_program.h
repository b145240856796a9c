// Test fixture: the whole program (the same run, setup hook and dispatcher) on the headless
// backend with a manual clock, each test with folders of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app.h"
#include "config/config.h"
#include "shell/headless/headless.h"
#include "shell/headless/testing/test_app.h"

namespace bw::app::testing {

namespace fs = std::filesystem;
using shell::Json;
using shell::testing::Answer;
using shell::testing::HeadlessApp;

inline bool is_window_op(const Json& line, const std::string& label, const std::string& op) {
  return line.contains("window") && line["window"].value("label", "") == label &&
         line["window"].value("op", "") == op;
}

inline bool is_event(const Json& line, const std::string& target, const std::string& name) {
  return line.contains("event") && line["event"].value("target", "") == target &&
         line["event"].value("name", "") == name;
}

class RunningProgram : public ::testing::Test {
 protected:
  // Starts the program; `data_home` replaces the per-user data folder (the log's parent). A test
  // that starts it again ends the one before first.
  void start(const std::vector<std::string>& args = {"brindleway"},
             const std::optional<fs::path>& data_home = std::nullopt) {
    if (root_.empty()) make_root();
    // NOLINTBEGIN(concurrency-mt-unsafe): set before the program's threads start
    setenv("XDG_DATA_HOME", data_home.value_or(root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_home_.value_or(root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    // NOLINTEND(concurrency-mt-unsafe)
    program_.reset();
    program_ = std::make_unique<HeadlessApp>(
        [args](std::unique_ptr<shell::headless::HeadlessBackend> backend, shell::Clock& clock) {
          return run(args, std::move(backend), config::build_app_context, clock);
        });
    backend_ = &program_->backend();
    ASSERT_TRUE(program_->started());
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
    program_.reset();
    fs::remove_all(root_);
  }

  // Calls a command as a page of `window` would, and waits for its answer.
  Answer call(const std::string& command, std::variant<Json, shell::Bytes> payload,
              const std::string& window = "main") {
    auto future = program_->call_async(command, std::move(payload), window);
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << command << " was not answered";
      return {};
    }
    return future.get();
  }

  // Waits for the program to end and returns its exit code.
  int wait_exit() { return program_->wait_exit(); }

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
  std::optional<fs::path> config_home_;  // in place of root_/config, when set
  std::unique_ptr<HeadlessApp> program_;
  shell::headless::HeadlessBackend* backend_ = nullptr;
};

}  // namespace bw::app::testing
