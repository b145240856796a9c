// libFuzzer target over what comes from outside: the command-argument readers, and the decoding
// of League client and live game replies (charset, JSON with its bound on nesting). The first
// byte picks the path; the rest is the input. Any crash, sanitizer report or escaped exception is
// a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.h"
#include "json/json.h"
#include "net/net.h"
#include "overlay/overlay.h"
#include "panel_pos/panel_pos.h"
#include "text/text.h"

namespace {

using bw::shell::Json;

// What an answer does with a value: it must serialise without throwing.
void answer(const Json& value) { (void)value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Every reader the pages' arguments go through, over one arguments object.
void read_arguments(Json args) {
  bw::shell::Invocation call;
  call.command = "lcu_request";
  call.payload = std::move(args);
  if (auto method = bw::shell::string_arg(call, "method")) (void)bw::json::describe(Json(*method));
  (void)bw::shell::string_arg(call, "path");
  (void)bw::shell::page_arg<bool>(call, "flag", bw::json::read_bool);
  (void)bw::shell::page_arg<bw::app::Prefs>(call, "prefs", bw::app::read_prefs);
  (void)bw::shell::page_arg<bw::overlay::OverlayConfig>(call, "config",
                                                        bw::overlay::read_overlay_config);
  if (auto body = bw::shell::optional_json_arg(call, "body"); body && *body) answer(**body);
}

// A reply body as the League client or the game sends it: decoded by its charset, then parsed.
void decode_reply(std::string_view data) {
  const auto split = data.find('\n');
  const std::string_view content_type = data.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? "" : data.substr(split + 1);
  const std::string text = bw::net::decode_body(std::string(body), content_type);
  if (!bw::text::is_valid_utf8(text)) __builtin_trap();  // decoding always gives UTF-8
  auto parsed = bw::json::parse_text(text);
  if (parsed) {
    answer(*parsed);
    (void)bw::json::describe(*parsed);
  } else if (bw::text::utf8_lossy(parsed.error()) != parsed.error()) {
    __builtin_trap();  // error texts travel as JSON strings
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {  // page arguments, as the bridge parses them
      auto parsed = bw::json::parse_json_bounded(input);
      if (parsed && !parsed->too_deep && parsed->value.is_object()) {
        read_arguments(std::move(parsed->value));
      }
      break;
    }
    case 1:
      decode_reply(input);
      break;
    case 2:  // a raw JSON body straight to the reader, the live data path
      if (auto parsed = bw::json::parse_text(input)) answer(*parsed);
      break;
    case 3:
      (void)bw::panel_pos::parse_saved_pos(input);
      break;
  }
  return 0;
}
