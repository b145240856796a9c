// Commands from the pages: the call, and its one-shot answer channel.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "shell/context.h"

namespace bw::shell {

// The one-shot answer channel of a command call. The first answer wins; later ones are dropped.
// Copies share the channel, so a call can move into a task and still be answered once.
class Responder {
 public:
  using Sink = std::function<void(bool ok, const std::string& json_text)>;
  Responder() = default;
  explicit Responder(Sink sink);

  // Answers with a JSON value.
  void resolve(const Json& value) const;
  // Answers with an error text (sent to the page as a JSON string).
  void reject(const std::string& error) const;
  bool answered() const;

 private:
  struct State {
    std::atomic<bool> answered{false};
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;
  std::variant<Json, Bytes> payload = Json::object();  // JSON arguments, or a raw byte payload
  std::string window;                                  // the calling window's label
  bool local_origin = true;                            // the caller is the app's own origin
  Responder responder;
};

}  // namespace bw::shell
