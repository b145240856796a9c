// The JSON-lines driver of brindleway-headless: page calls, input state and window closes come in
// on standard input; answers, events, window operations and the exit code go out on standard
// output.
#include <cstdio>
#include <iostream>
#include <thread>

#include "json/json.h"
#include "shell/commands.h"
#include "shell/headless/headless.h"

namespace bw::shell {

namespace {

// Gathers six bits a character and emits a byte as soon as eight are held. For "TWFu", T is 19 and
// W is 22, so the buffer holds 19 * 64 + 22 = 1238 with 12 bits; shifted right by the 4 left over,
// it gives 77, the letter M. Fewer than eight bits left at the end are dropped, so "TQ==" yields
// one byte.
Bytes decode_base64(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    auto pos = alphabet.find(c);
    if (pos == std::string::npos) continue;  // padding and line breaks
    buffer = (buffer << 6) | static_cast<unsigned>(pos);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// Names match exactly, case included; an unknown one gives nullopt, which handle_line skips
// without an error.
std::optional<Key> key_named(const std::string& name) {
  if (name == "Tab") return Key::Tab;
  if (name == "Control") return Key::Control;
  if (name == "Shift") return Key::Shift;
  if (name == "S") return Key::S;
  if (name == "LeftButton") return Key::LeftButton;
  return std::nullopt;
}

// The text may quote an input line with ill-formed UTF-8, on which a plain dump would throw; the
// replace handler writes U+FFFD instead. std::endl flushes, so a reader on a pipe gets the line at
// once.
void report_error(const std::string& text) {
  std::cout << Json({{"error", text}}).dump(-1, ' ', false, Json::error_handler_t::replace)
            << std::endl;
}

// One line may carry several requests. They are taken in a fixed order, whatever their order in
// the text: call, input, close, tray, quit.
void handle_line(headless::HeadlessBackend& backend, const std::string& line) {
  auto parsed = json::parse_json_bounded(line);
  if (!parsed || !parsed->value.is_object()) {
    // A blank line is passed over in silence.
    if (line.find_first_not_of(" \t\r") != std::string::npos)
      report_error("not a JSON object: " + line);
    return;
  }
  Json& msg = parsed->value;
  if (auto it = msg.find("call"); it != msg.end() && it->is_object()) {
    Json& call = *it;
    auto id = call.value("id", Json());
    auto command = call.value("cmd", std::string());
    if (parsed->too_deep) {
      // The deep parts were left out while parsing: refuse the call rather than run it with them.
      backend.refuse(std::move(id), too_deep_args(command));
      // The rest of the line, such as its input or quit, is dropped with the call.
      return;
    }
    // A call without arguments gets an empty object; a "bytes" string takes the place of "args"
    // when both are given.
    std::variant<Json, Bytes> payload = Json::object();
    if (auto args = call.find("args"); args != call.end()) payload = std::move(*args);
    if (call.contains("bytes") && call["bytes"].is_string()) {
      payload = decode_base64(call["bytes"].get<std::string>());
    }
    backend.call(std::move(id), call.value("window", std::string("main")), command,
                 std::move(payload));
  } else if (parsed->too_deep) {
    // With no call there is no id to answer, so the refusal goes out as a plain error line.
    report_error(json::too_deep_text());
    return;
  }
  if (auto it = msg.find("input"); it != msg.end() && it->is_object()) {
    auto& input = backend.input_state();
    if (auto keys = it->find("keys"); keys != it->end() && keys->is_array()) {
      std::vector<Key> down;
      for (const auto& k : *keys) {
        if (k.is_string())
          if (auto key = key_named(k.get<std::string>())) down.push_back(*key);
      }
      input.set_keys(std::move(down));
    }
    // A missing field leaves the state alone, while null or another non-string means no window is
    // in front.
    if (auto fg = it->find("foreground"); fg != it->end()) {
      input.set_foreground(fg->is_string() ? std::optional(fg->get<std::string>()) : std::nullopt);
    }
    if (auto cur = it->find("cursor"); cur != it->end()) {
      // Fractions are cut off: [10.7, 5] becomes 10, 5. Anything but two numbers means no cursor.
      if (cur->is_array() && cur->size() == 2 && (*cur)[0].is_number() && (*cur)[1].is_number()) {
        input.set_cursor(Point{(*cur)[0].get<std::int32_t>(), (*cur)[1].get<std::int32_t>()});
      } else {
        input.set_cursor(std::nullopt);
      }
    }
  }
  if (auto it = msg.find("close"); it != msg.end() && it->is_string()) {
    backend.request_close(it->get<std::string>());
  }
  if (auto it = msg.find("tray"); it != msg.end() && it->is_object()) {
    if (it->contains("menu") && (*it)["menu"].is_string()) {
      backend.tray_menu((*it)["menu"].get<std::string>());
    }
    if (it->contains("click") && (*it)["click"].is_string()) {
      auto button = (*it)["click"].get<std::string>();
      TrayIconEvent event;
      event.button = button == "right" ? MouseButton::Right : MouseButton::Left;
      event.state =
          it->value("state", std::string("up")) == "down" ? ButtonState::Down : ButtonState::Up;
      backend.tray_icon(event);
    }
  }
  if (auto it = msg.find("quit"); it != msg.end() && it->is_boolean() && it->get<bool>()) {
    backend.request_exit(0);
  }
}

}  // namespace

std::unique_ptr<Backend> make_default_backend(const std::vector<std::string>&) {
  auto backend = std::make_unique<headless::HeadlessBackend>([](const Json& line) {
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
  });
  // Moving the unique_ptr to the caller leaves the object where it is, so this pointer stays good.
  // The reader may handle lines before the caller has the backend.
  auto* raw = backend.get();
  // The reader lives as long as the process; the program ends with std::_Exit, not by joining.
  std::thread([raw] {
    std::string line;
    while (std::getline(std::cin, line)) handle_line(*raw, line);
    // End of input ends the program as "quit" does, with code 0.
    raw->request_exit(0);
  }).detach();
  return backend;
}

}  // namespace bw::shell
