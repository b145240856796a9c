// Test support: an application on the headless backend, run on a thread of its own, and page
// calls into it that wait for their answer.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "shell/headless/headless.h"
#include "shell/shell.h"

namespace bw::shell::testing {

struct Answer {
  bool ok = false;
  std::string text;  // the JSON text of the value, or of the error string
  bool operator==(const Answer&) const = default;
};

class HeadlessApp {
 public:
  explicit HeadlessApp(Builder builder) {
    auto backend = std::make_unique<headless::HeadlessBackend>();
    backend_ = backend.get();
    AppContext context;
    context.config.identifier = "test.app";
    WindowConfig main;
    main.label = "main";
    context.config.windows = {main};
    loop_ = std::thread([builder = std::move(builder), backend = std::move(backend),
                         context = std::move(context)]() mutable {
      (void)builder.run(std::move(context), std::move(backend));
    });
    backend_->wait_ready(std::chrono::seconds(5));
  }
  ~HeadlessApp() {
    backend_->request_exit(0);
    loop_.join();
  }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  headless::HeadlessBackend& backend() { return *backend_; }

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

 private:
  headless::HeadlessBackend* backend_;
  std::thread loop_;
};

}  // namespace bw::shell::testing
