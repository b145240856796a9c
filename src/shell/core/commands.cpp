// The answers to commands and the readers of their arguments.
#include "shell/commands.h"

namespace bw::shell {

// ----- Responder ------------------------------------------------------------------------------

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) {
  // The sink lives beside the answered flag in the shared state, so responders sharing that state
  // give one answer between them.
  state_->sink = std::move(sink);
}

std::string answer_text(const Json& value) {
  // Compact, on one line; invalid UTF-8 is replaced with U+FFFD, where the default handler would
  // throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Responder::resolve(const Json& value) const {
  // exchange sets the flag and returns its old value in one step, so of several racing answers
  // only the first gets through. A responder without state ignores the call.
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(true, answer_text(value));
}

void Responder::resolve_text(const std::string& json_text) const {
  if (!state_ || state_->answered.exchange(true)) return;
  // Sent on unchanged, so the caller must pass text that is already valid JSON.
  if (state_->sink) state_->sink(true, json_text);
}

void Responder::reject(const std::string& error) const {
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(false, answer_text(Json(error)));
}

bool Responder::answered() const { return state_ && state_->answered.load(); }

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string too_deep_args(std::string_view command) {
  return "the arguments of command " + std::string(command) + " are " + json::too_deep_text();
}

// The pointer leads into the call's own payload and is good only while that payload lives
// unchanged. A missing optional key gives a null pointer, but a bytes payload is an error even
// then.
Result<const Json*> page_value(const Invocation& call, std::string_view key, bool optional) {
  const auto* args = std::get_if<Json>(&call.payload);
  if (!args) {
    return Err{"command " + call.command + " expected a value for key " + std::string(key) +
               " but the IPC call used a bytes payload"};
  }
  if (args->is_object()) {
    auto it = args->find(std::string(key));
    if (it != args->end()) return &*it;
  }
  if (optional) return static_cast<const Json*>(nullptr);
  return Err{"command " + call.command + " missing required key " + std::string(key)};
}

// A missing key and a JSON null both give an empty optional. A value found is moved out of the
// call, so read each key once.
Result<std::optional<Json>> optional_json_arg(Invocation& call, std::string_view key) {
  auto value = page_value(call, key, true);
  if (!value) return Err{invalid_args(key, call.command, value.error())};
  if (!*value || (*value)->is_null()) return std::optional<Json>();
  // page_value only looks; the call itself is ours to take from.
  return std::optional<Json>(std::move(*const_cast<Json*>(*value)));
}

}  // namespace bw::shell
