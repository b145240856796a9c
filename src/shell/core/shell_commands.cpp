// The shell's own commands that pages call directly ("plugin:<family>|<command>"): the calling
// window, event subscription and start at login; then the plug-ins' own.
#include <cmath>
#include <map>

#include "json/json.h"
#include "shell/core/app.h"

namespace bw::shell {

namespace {

using Handler = void (*)(const AppHandle& app, const Window& window, Invocation& call);

// ----- answers ---------------------------------------------------------------------------------

void answer(const Invocation& call, const Result<void>& result) {
  // A command without a result still answers: it resolves with null, so the page's call ends
  // either way.
  if (result) {
    call.responder.resolve(nullptr);
  } else {
    call.responder.reject(result.error());
  }
}

// For commands that return a value. `to_json` runs only on success, so a converter never sees a
// failed result; the error goes to the page unchanged.
template <typename T, typename ToJson>
void answer(const Invocation& call, const Result<T>& result, ToJson to_json) {
  if (result) {
    call.responder.resolve(to_json(*result));
  } else {
    call.responder.reject(result.error());
  }
}

Json size_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

// No monitor is a successful answer of null, which a page can tell apart from a rejected call.
Json monitor_json(const std::optional<Monitor>& monitor) {
  if (!monitor) return nullptr;
  return {{"name", monitor->name},
          {"position", {{"x", monitor->position.x}, {"y", monitor->position.y}}},
          {"size", size_json(monitor->size)},
          {"scaleFactor", monitor->scale_factor}};
}

// ----- window ----------------------------------------------------------------------------------

Result<double> read_dimension(const Json& value, const char* field) {
  // The object check comes first because `contains` and the lookup below only make sense on an
  // object. A missing field and a field of the wrong kind get different messages.
  if (!value.is_object() || !value.contains(field)) {
    return Err{"missing field `" + std::string(field) + "`"};
  }
  const Json& number = value[field];
  // `is_number` must be tested first: `get<double>` on a string would throw. NaN passes the `< 0`
  // comparison, since that is false for NaN, so `isfinite` is what stops it. Zero is accepted.
  if (!number.is_number() || number.get<double>() < 0 || !std::isfinite(number.get<double>())) {
    return Err{json::invalid_type(number, "a non-negative number")};
  }
  return number.get<double>();
}

// {type: "Logical"|"Physical", width, height} as physical pixels.
Result<Size> read_size(const Json& value, double scale) {
  if (!value.is_object()) return Err{json::invalid_type(value, "a size")};
  // A missing `type` is turned into the same kind of failed result as a `type` that is not a
  // string, so one check below covers both.
  auto type = value.contains("type") ? json::read_string(value["type"])
                                     : Result<std::string>(Err{"missing field `type`"});
  if (!type) return Err{type.error()};
  if (*type != "Logical" && *type != "Physical") {
    return Err{"unknown variant `" + *type + "`, expected `Logical` or `Physical`"};
  }
  auto width = read_dimension(value, "width");
  if (!width) return Err{width.error()};
  auto height = read_dimension(value, "height");
  if (!height) return Err{height.error()};
  // Scaling comes before rounding. A logical width of 100.5 at scale 2 gives 201; rounding first
  // would give 101 and then 202. Physical sizes keep a factor of 1 and are only rounded.
  double factor = *type == "Logical" ? scale : 1.0;
  return Size{static_cast<std::uint32_t>(std::lround(*width * factor)),
              static_cast<std::uint32_t>(std::lround(*height * factor))};
}

void window_set_size(const AppHandle&, const Window& window, Invocation& call) {
  // The scale is fetched before the argument is read because parsing a logical size needs it. A
  // window that cannot report its scale therefore answers with that error, even when the argument
  // is bad too.
  auto scale = window.scale_factor();
  if (!scale) return call.responder.reject(scale.error());
  // `read_size` returns a bare message such as "missing field `type`"; the page sees it with the
  // argument and the command named in front.
  auto size =
      page_arg<Size>(call, "value", [&](const Json& value) { return read_size(value, *scale); });
  if (!size) return call.responder.reject(size.error());
  answer(call, window.set_size(*size));
}

// This handler and the window handlers after it take nothing from the call's arguments. They act
// on the `window` the router hands them, so a label sent by the page has no influence on which
// window is changed.
void window_minimize(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.minimize());
}

void window_toggle_maximize(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.toggle_maximize());
}

void window_is_maximized(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.is_maximized(), [](bool v) { return Json(v); });
}

void window_close(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.close());
}

void window_start_dragging(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.start_dragging());
}

void window_scale_factor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.scale_factor(), [](double v) { return Json(v); });
}

void window_inner_size(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.inner_size(), size_json);
}

void window_outer_size(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.outer_size(), size_json);
}

void window_current_monitor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.current_monitor(), monitor_json);
}

void window_primary_monitor(const AppHandle&, const Window& window, Invocation& call) {
  answer(call, window.primary_monitor(), monitor_json);
}

// ----- event -----------------------------------------------------------------------------------

// Every window receives every event, so subscribing only checks the name; the page keeps its
// own handlers.
void event_subscription(const AppHandle&, const Window&, Invocation& call) {
  // Only the presence and type of the name matter; the value itself is dropped. Both listen and
  // unlisten come here, and no state is kept between them.
  auto event = string_arg(call, "event");
  if (!event) return call.responder.reject(event.error());
  call.responder.resolve(nullptr);
}

// ----- autostart -------------------------------------------------------------------------------

const Autostart* autostart_of(const AppHandle& app, const Invocation& call) {
  const Autostart* autostart = app.autostart();
  // When this returns null the call has already been answered. Callers must then return without
  // touching the responder, or the same call would be answered twice.
  if (!autostart) call.responder.reject("the start-at-login plug-in is not installed");
  return autostart;
}

void autostart_is_enabled(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) {
    answer(call, autostart->is_enabled(), [](bool v) { return Json(v); });
  }
}

void autostart_enable(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) answer(call, autostart->enable());
}

void autostart_disable(const AppHandle& app, const Window&, Invocation& call) {
  if (const Autostart* autostart = autostart_of(app, call)) answer(call, autostart->disable());
}

// ----- the table -------------------------------------------------------------------------------

const std::map<std::string, Handler, std::less<>>& handlers() {
  // Built on the first call and constant afterwards. Keys leave out the "plugin:" prefix, matching
  // what the router has left after stripping it. `std::less<>` lets the router look up a
  // `string_view` without building a string.
  static const std::map<std::string, Handler, std::less<>> table = {
      {"window|set_size", window_set_size},
      {"window|minimize", window_minimize},
      {"window|toggle_maximize", window_toggle_maximize},
      {"window|is_maximized", window_is_maximized},
      {"window|close", window_close},
      {"window|start_dragging", window_start_dragging},
      {"window|scale_factor", window_scale_factor},
      {"window|inner_size", window_inner_size},
      {"window|outer_size", window_outer_size},
      {"window|current_monitor", window_current_monitor},
      {"window|primary_monitor", window_primary_monitor},
      {"event|listen", event_subscription},
      {"event|unlisten", event_subscription},
      {"autostart|is_enabled", autostart_is_enabled},
      {"autostart|enable", autostart_enable},
      {"autostart|disable", autostart_disable},
  };
  return table;
}

}  // namespace

// Splits "plugin:window|close" into family "window" and command "close", asks the permissions,
// then tries the built-in table and after it the plug-ins. Each path through here either rejects
// the call or hands it to exactly one handler, which then has to answer it.
void route_shell_command(const AppHandle& app, const std::vector<PluginSpec>& plugins,
                         const Window& window, Invocation& call) {
  std::string_view name(call.command);
  // The prefix is cut by length and not checked, so the caller must pass only commands that start
  // with "plugin:". `name`, `family` and `command` are views into `call.command` and hold only
  // while that string is left alone.
  name.remove_prefix(std::string_view("plugin:").size());
  auto bar = name.find('|');
  if (bar == std::string_view::npos) {
    call.responder.reject("Command " + call.command + " not found");
    return;
  }
  auto family = name.substr(0, bar);
  auto command = name.substr(bar + 1);
  const auto& permissions = app.context().permissions;
  // Without a permissions object everything is refused. The check stands before the lookups, so a
  // command that is not granted gets the ACL error whether or not it exists, and no handler runs
  // for it.
  if (!permissions || !permissions->allows(family, command, call.window, call.local_origin)) {
    call.responder.reject("Command " + std::string(command) + " not allowed by ACL");
    return;
  }
  // Built-in commands come first: a plug-in that registers the same family and command is not
  // reached.
  if (auto it = handlers().find(name); it != handlers().end()) {
    it->second(app, window, call);
    return;
  }
  for (const PluginSpec& plugin : plugins) {
    // The loop goes on after a family match that lacks the command, so two plug-ins may share a
    // name and the first one that has the command takes the call.
    if (plugin.name != family) continue;
    if (auto it = plugin.commands.find(command); it != plugin.commands.end()) {
      it->second(app, window, call);
      return;
    }
  }
  // Reached by granted commands only: an unknown command of a known family, or a family no plug-in
  // provides.
  call.responder.reject("Command " + call.command + " is not supported on this platform");
}

}  // namespace bw::shell
