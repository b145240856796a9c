// Loads a small page with an inline script and an external one in the real GTK backend, once
// under the strict policy (window `main`) and once without a policy (window `control`), and
// prints what the pages reported through the command channel as one JSON object keyed by window
// and command. Needs an X display; the e2e tests run it under Xvfb.
#include <cstring>
#include <exception>
#include <iostream>

#include "shell/core/app.h"
#include "shell/gtk/backend.h"

namespace {

using bw::shell::Bytes;
using bw::shell::Json;

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8">
<script>window.inlineRan = true;</script>
<script src="/probe.js"></script></head><body>probe</body></html>)";

// Reports once the page has loaded; then a hostile call without the app origin that must fail.
const char* kScript = R"(
window.__bwHost = { dispatch(name, payload) {
  if (name === "probe-event") post("event_seen", { payload });
} };
function post(command, args) {
  return fetch("ipc://localhost/" + encodeURIComponent(command), {
    method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args),
  }).then((r) => r.text().then((t) => ({ status: r.status, text: t })));
}
window.addEventListener("DOMContentLoaded", async () => {
  // A POST without CORS carries no Origin: the host must refuse it without running it.
  await fetch("ipc://localhost/no_cors", { method: "POST", mode: "no-cors", body: "{}" })
    .catch(() => undefined);
  await fetch("ipc://localhost/raw", { method: "POST", body: "not json" });
  const answer = await post("report", { inline: window.inlineRan === true, external: true,
                                        label: "not-the-real-label",
                                        stored: Object.keys(localStorage).sort() });
  localStorage.setItem("from " + location.pathname, "yes");
  await post("answer_seen", { answer });
  location.href = "http://127.0.0.1:9/elsewhere";
  setTimeout(() => post("still_here", { href: location.href }), 500);
});
)";

const char* kPolicy = "default-src 'self'; connect-src 'self' ipc:";

bw::Result<bw::shell::AssetResponse> serve(const bw::shell::AppContext&, std::string_view path) {
  auto bytes = [](const char* text) { return Bytes(text, text + std::strlen(text)); };
  if (path == "/index.html") return bw::shell::AssetResponse{bytes(kPage), "text/html", kPolicy};
  if (path == "/control.html") return bw::shell::AssetResponse{bytes(kPage), "text/html", ""};
  if (path == "/probe.js") return bw::shell::AssetResponse{bytes(kScript), "text/javascript", ""};
  return bw::Err{"not found"};
}

// Collects what the page reports and ends the loop once the page has said all it will.
struct Probe {
  bw::shell::gtk::GtkBackend* backend = nullptr;
  Json report = Json::object();

  void on_command(bw::shell::Invocation call) {
    auto* args = std::get_if<Json>(&call.payload);
    report[call.window][call.command] =
        args ? *args : Json{{"bytes", std::get<Bytes>(call.payload).size()}};
    call.responder.resolve({{"ok", true}});
    if (call.command == "report") (void)backend->emit(call.window, "probe-event", {{"n", 1}});
    auto done = [this](const char* label) {
      return report[label].contains("still_here") && report[label].contains("event_seen");
    };
    if (done("main") && done("control")) backend->request_exit(0);
  }
};

gboolean give_up(gpointer data) {
  static_cast<Probe*>(data)->backend->request_exit(1);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() try {
  bw::shell::gtk::GtkBackend backend(serve);
  Probe probe{&backend};
  bw::shell::AppContext context;
  context.config.identifier = "app.thornmere.brindleway.probe";
  bw::shell::WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  window.title = "Brindleway Probe";
  bw::shell::WindowConfig control = window;
  control.label = "control";
  control.page = "control.html";
  context.config.windows = {window, control};
  bw::shell::Backend::Hooks hooks;
  hooks.command = [&probe](bw::shell::Invocation call) { probe.on_command(std::move(call)); };
  // A tray with no StatusNotifier host and no XEmbed tray: the program must run on without one.
  hooks.ready = [&backend]() -> bw::Result<void> {
    bw::shell::TraySpec tray;
    tray.id = "probe";
    tray.tooltip = "Brindleway Probe";
    tray.image = bw::shell::Icon{2, 2, Bytes(16, 0xff)};
    tray.menu = {{"quit", "Quit", true, std::nullopt}};
    return backend.create_tray(std::move(tray));
  };
  // A page that never reports must not hang the test run.
  g_timeout_add_seconds(30, give_up, &probe);
  auto code = backend.run(context, std::move(hooks));
  std::cout << probe.report.dump() << std::endl;
  if (!code) {
    std::cerr << code.error() << std::endl;
    return 2;
  }
  return *code;
} catch (const std::exception& e) {
  std::cerr << e.what() << std::endl;
  return 1;
}
