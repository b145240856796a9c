// Drives window operations of the real GTK backend from a thread other than the loop, for the
// e2e tests. Two windows, `main` and `overlay` (an overlay window's options), show a page that
// reports every mouse press through the command channel.
//
// In, one JSON object a line: {"op":"show"|"hide"|"show_no_activate"|"set_position"|"set_size"|
// "set_ignore_cursor_events"|"set_no_activate"|"outer_size"|"outer_position"|"is_visible"|
// "start_dragging"|"quit", "label":..., "x","y" | "w","h" | "value"}.
// Out, one JSON object a line: {"ready":true}, {"done":op,"ok":bool,"value"|"error":...},
// {"loaded":label} when a page is ready, {"pressed":label} for a mouse press in a page,
// {"event":{"name","payload"},"window":label} for an event a page received (the probe emits
// "early" before the pages load), {"icon":{"button","state"}} and {"menu":id} from its tray,
// {"close_requested":label} (closes of `main` are prevented), {"exit":code}.
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "shell/gtk/backend.h"

namespace {

using bw::shell::Bytes;
using bw::shell::Json;

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="/page.css"><script src="/page.js"></script></head>
<body></body></html>)";
const char* kStyle = "html, body { margin: 0; width: 100%; height: 100%; background: #3060c0; }";
const char* kScript = R"(
function post(command, args) {
  fetch("ipc://localhost/" + command, { method: "POST", headers: { "Content-Type": "application/json" },
                                        body: JSON.stringify(args || {}) });
}
window.__bwHost = { dispatch(name, payload) { post("event", { name, payload }); } };
document.addEventListener("mousedown", () => post("pressed"));
post("loaded");
)";

bw::Result<bw::shell::AssetResponse> serve(const bw::shell::AppContext&, std::string_view path) {
  auto bytes = [](const char* text) { return Bytes(text, text + std::strlen(text)); };
  const char* policy = "default-src 'self'; connect-src ipc:";
  if (path == "/page.html") return bw::shell::AssetResponse{bytes(kPage), "text/html", policy};
  if (path == "/page.css") return bw::shell::AssetResponse{bytes(kStyle), "text/css", ""};
  if (path == "/page.js") return bw::shell::AssetResponse{bytes(kScript), "text/javascript", ""};
  return bw::Err{"not found"};
}

std::mutex out_mu;
void print(const Json& line) {
  std::lock_guard lock(out_mu);
  std::cout << line.dump() << std::endl;
}

template <typename T>
Json answer(const std::string& op, const bw::Result<T>& result, Json value) {
  if (!result) return {{"done", op}, {"ok", false}, {"error", result.error()}};
  return {{"done", op}, {"ok", true}, {"value", std::move(value)}};
}

// One operation, run on the reader thread: the backend carries it to the loop.
Json run_op(bw::shell::gtk::GtkBackend& backend, const Json& in) {
  std::string op = in.value("op", "");
  std::string label = in.value("label", "main");
  if (op == "show") return answer(op, backend.show(label), nullptr);
  if (op == "hide") return answer(op, backend.hide(label), nullptr);
  if (op == "show_no_activate") return answer(op, backend.show_no_activate(label), nullptr);
  if (op == "set_position") {
    return answer(op, backend.set_position(label, {in.value("x", 0), in.value("y", 0)}), nullptr);
  }
  if (op == "set_size") {
    return answer(op, backend.set_size(label, {in.value("w", 1u), in.value("h", 1u)}), nullptr);
  }
  if (op == "set_ignore_cursor_events") {
    return answer(op, backend.set_ignore_cursor_events(label, in.value("value", false)), nullptr);
  }
  if (op == "set_no_activate") {
    return answer(op, backend.set_no_activate(label, in.value("value", false)), nullptr);
  }
  if (op == "outer_size") {
    auto size = backend.outer_size(label);
    return answer(op, size, size ? Json{size->width, size->height} : Json());
  }
  if (op == "outer_position") {
    auto position = backend.outer_position(label);
    return answer(op, position, position ? Json{position->x, position->y} : Json());
  }
  if (op == "start_dragging") return answer(op, backend.start_dragging(label), nullptr);
  if (op == "is_visible") {
    auto visible = backend.is_visible(label);
    return answer(op, visible, visible ? Json(*visible) : Json());
  }
  return {{"done", op}, {"ok", false}, {"error", "unknown op"}};
}

bw::shell::WindowConfig window(const char* label, bool overlay) {
  bw::shell::WindowConfig config;
  config.label = label;
  config.page = "page.html";
  config.title = overlay ? "Probe Overlay" : "Probe Main";
  config.width = overlay ? 200 : 800;
  config.height = overlay ? 150 : 600;
  config.resizable = !overlay;
  config.focus = !overlay;
  config.always_on_top = overlay;
  config.skip_taskbar = overlay;
  return config;
}

// A tray whose menu opens on a right click only; what it reports is printed.
bw::shell::TraySpec tray_spec() {
  bw::shell::TraySpec tray;
  tray.id = "probe";
  tray.tooltip = "Probe";
  tray.image = bw::shell::Icon{16, 16, Bytes(16 * 16 * 4, 0xc0)};
  tray.menu = {{"open", "Open", true, std::nullopt}, {"quit", "Quit", true, std::nullopt}};
  tray.menu_on_left_click = false;
  tray.on_menu = [](const std::string& id) { print({{"menu", id}}); };
  tray.on_icon = [](const bw::shell::TrayIconEvent& event) {
    const char* buttons[] = {"Left", "Right", "Middle"};
    print({{"icon",
            {{"button", buttons[static_cast<int>(event.button)]},
             {"state", event.state == bw::shell::ButtonState::Up ? "Up" : "Down"}}}});
  };
  return tray;
}

}  // namespace

int main() try {
  bw::shell::gtk::GtkBackend backend(serve);
  bw::shell::AppContext context;
  context.config.identifier = "app.thornmere.brindleway.window-probe";
  context.config.windows = {window("main", false), window("overlay", true)};

  std::thread reader;
  bw::shell::Backend::Hooks hooks;
  hooks.ready = [&]() -> bw::Result<void> {
    reader = std::thread([&backend] {
      std::string line;
      while (std::getline(std::cin, line)) {
        auto in = Json::parse(line, nullptr, false);
        if (!in.is_object()) continue;
        if (in.value("op", "") == "quit") break;
        print(run_op(backend, in));
      }
      backend.request_exit(0);
    });
    print({{"ready", true}});
    auto tray = backend.create_tray(tray_spec());
    if (!tray) return tray;
    // Sent before any page has loaded: it must wait for each page instead of being lost.
    return backend.emit("main", "early", {{"n", 1}});
  };
  hooks.command = [](bw::shell::Invocation call) {
    if (call.command == "pressed" || call.command == "loaded") print({{call.command, call.window}});
    if (call.command == "event") {
      print({{"event", std::get<Json>(call.payload)}, {"window", call.window}});
    }
    call.responder.resolve(nullptr);
  };
  hooks.window_event = [](const std::string& label, bw::shell::WindowEvent& event) {
    if (event.kind != bw::shell::WindowEvent::Kind::CloseRequested) return;
    print({{"close_requested", label}});
    event.prevent_close = label == "main";
  };
  auto code = backend.run(context, std::move(hooks));
  if (reader.joinable()) reader.join();
  print({{"exit", code ? *code : -1}});
  return code ? *code : 2;
} catch (const std::exception& e) {
  std::cerr << e.what() << std::endl;
  return 1;
}
