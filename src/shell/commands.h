// Commands from the pages: the call, its one-shot answer channel, and the readers of its
// arguments with their exact error texts.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "json/json.h"
#include "shell/context.h"

namespace bw::shell {

// A command's answer as JSON text, always valid: an ill-formed UTF-8 part of a string, which may
// come from a peer, is replaced by U+FFFD instead of throwing on whichever thread answers.
std::string answer_text(const Json& value);

// The one-shot answer channel of a command call. The first answer wins; later ones are dropped.
// Copies share the channel, so a call can move into a task and still be answered once.
class Responder {
 public:
  using Sink = std::function<void(bool ok, const std::string& json_text)>;
  Responder() = default;
  explicit Responder(Sink sink);

  // Answers with a JSON value.
  void resolve(const Json& value) const;
  // Answers with a value already written by `answer_text`, for an answer that many calls share.
  void resolve_text(const std::string& json_text) const;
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

// ----- argument readers ----------------------------------------------------------------------

// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// The refusal of a command call whose arguments nest too deep to be read.
std::string too_deep_args(std::string_view command);

// The JSON value a page sent under `key`: nullptr when the key is absent and `optional` is set.
// Fails (with the bare reason) on a bytes payload or a missing required key.
Result<const Json*> page_value(const Invocation& call, std::string_view key, bool optional = false);

// A page argument converted by `reader`; every failure comes wrapped as invalid_args.
template <typename T, typename Reader>
Result<T> page_arg(const Invocation& call, std::string_view key, Reader reader) {
  auto value = page_value(call, key);
  if (!value) return Err{invalid_args(key, call.command, value.error())};
  Result<T> converted = reader(**value);
  if (!converted) return Err{invalid_args(key, call.command, converted.error())};
  return converted;
}

inline Result<std::string> string_arg(const Invocation& call, std::string_view key) {
  return page_arg<std::string>(call, key, json::read_string);
}

// An optional JSON argument: absent or null is no value. The value is moved out of the call.
Result<std::optional<Json>> optional_json_arg(Invocation& call, std::string_view key);

}  // namespace bw::shell
