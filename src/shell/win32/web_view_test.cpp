// The Windows backend's pages over the stand-in WebView2 runtime (tools/webview2_standin): the
// backend runs its loop on a thread of its own, as the program's main thread does, and the test
// acts as the pages and the runtime would through the stand-in's StandInControl. After every
// case the loop has ended, and no object of the runtime may still be alive, nor any method of it
// used that the stand-in does not model.
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <WebView2.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "config/config.h"
#include "log/log.h"
#include "shell/builder.h"
#include "shell/win32/backend.h"
#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

using testing::eventually;

// The build supplies the path as a macro. The fixture and the backend use the same path, so both
// get the same module from Windows, and what a case sets through `control_` is what the backend
// meets.
std::filesystem::path standin_loader() { return BW_STANDIN_LOADER; }

// A few pages with a script each: what the backend serves.
class TestPages : public Assets {
 public:
  // Keys start with a slash, such as "/index.html". An unknown key gives nullopt, so the fall back
  // to the main page that the cases expect is made by the caller, not by this table.
  std::optional<Bytes> get(std::string_view key) const override {
    auto found = files().find(std::string(key));
    if (found == files().end()) return std::nullopt;
    return Bytes(found->second.begin(), found->second.end());
  }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [key, body] : files()) out.push_back(key);
    return out;
  }
  // Every page gets the same hash whatever its key, so a case can look for one fixed text in the
  // policy header.
  std::vector<CspHash> csp_hashes(std::string_view) const override {
    return {{CspHash::Kind::Script, "'sha256-dGVzdA=='"}};
  }

 private:
  // Built once, at the first call, and unchanged after that, so any thread may read it without a
  // lock. Each body carries its window's label as title: "main" gives `<title>main</title>`, which
  // tells a case which page was really served.
  static const std::map<std::string, std::string>& files() {
    static const std::map<std::string, std::string> pages = [] {
      std::map<std::string, std::string> out;
      for (const auto& window : config::windows()) {
        out["/" + window.page] = "<!doctype html><title>" + window.label + "</title>";
      }
      out["/assets/app.js"] = "console.log(1)";
      return out;
    }();
    return pages;
  }
};

// What the application's hooks saw, for the case that runs.
std::mutex g_lock;
// Set by `setup` on the loop thread and used by the cases on theirs, so it is touched under
// `g_lock` while the loop runs. It is reset once the loop thread has been joined.
std::optional<AppHandle> g_app;
// Calls of the "hold" command, left unanswered until a case answers them itself, at a moment of
// its choosing.
std::vector<Responder> g_held;
// The application's log, when a case gives it one: its setup hook registers the logger and
// writes its first line, as the program's does.
std::optional<std::filesystem::path> g_log_dir;

Result<void> setup(const AppHandle& app) {
  // Read without the lock: a case sets the folder before `start` creates the loop thread, so the
  // value is already visible here.
  if (g_log_dir) {
    auto logger = log::Logger::create(*g_log_dir);
    logger->write("INFO", "the application started");
    app.states().manage(logger);
  }
  // Held until the function returns, so a case that gets the lock and finds `g_app` set also knows
  // that both early events have been sent.
  std::lock_guard<std::mutex> hold(g_lock);
  g_app = app;
  // Before any page is in place: these wait, and come in this order.
  (void)app.emit("main", "first", Json(1));
  (void)app.emit("main", "second", Json(2));
  return {};
}

// Runs on the backend's side of a page's call. The window in the echo comes from `call.window`,
// not from the payload, which lets a case prove whose label was used. An unknown command is
// answered by the reject, so true is returned for it as well.
bool commands(Invocation& call, const AppHandle&) {
  if (call.command == "echo") {
    const Json* args = std::get_if<Json>(&call.payload);
    // A payload that is not JSON comes back as null args instead of failing the call.
    call.responder.resolve({{"window", call.window}, {"args", args ? *args : Json()}});
  } else if (call.command == "hold") {
    std::lock_guard<std::mutex> hold(g_lock);
    g_held.push_back(call.responder);
  } else {
    call.responder.reject("no command " + call.command);
  }
  return true;
}

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    loader_ = LoadLibraryW(standin_loader().c_str());
    ASSERT_NE(loader_, nullptr) << standin_loader();
    // GetProcAddress returns a generic function pointer; going through `void*` keeps compilers
    // from warning about a cast between unlike function types.
    control_ = reinterpret_cast<char*(STDAPICALLTYPE*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(loader_, "StandInControl")));
    ASSERT_NE(control_, nullptr);
  }

  // Returns once exactly `expected_views` views have had their page answered with 200. With 0 that
  // is true at once, perhaps before `setup` has run, so such a case must wait for something else,
  // such as the main window's text.
  void start(std::size_t expected_views = 6,
             const std::filesystem::path& loader = standin_loader()) {
    AppContext context;
    context.config.identifier = "app.thornmere.brindleway.test";
    context.config.windows = config::windows();
    context.config.csp = "default-src 'self'";
    context.assets = std::make_shared<TestPages>();
    // `loader` is captured by copy because the parameter may refer to a temporary that ends with
    // this call. The lambda is mutable so that the context can be moved on into `run`. `result_`
    // needs no lock, as it is read only after the join.
    loop_ = std::thread([this, loader, context = std::move(context)]() mutable {
      result_ = Builder().setup(setup).invoke_handler(commands).run(
          std::move(context), std::make_unique<Win32Backend>(loader));
      ended_ = true;
    });
    ASSERT_TRUE(eventually([&] { return loaded_views() == expected_views; }))
        << control({{"op", "views"}}).dump(1);
  }

  void TearDown() override { stop(); }

  // Ends the loop and checks that the runtime holds nothing of the program.
  void stop() {
    // A case may call `stop` itself or join the loop on its own; `TearDown` then finds nothing to
    // join and only repeats the checks on the runtime.
    if (loop_.joinable()) {
      {
        // The lock is let go before the join: `setup` and the "hold" command take it on the loop
        // thread, and a join while holding it could wait for ever.
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_app) g_app->exit(0);
      }
      loop_.join();
      EXPECT_TRUE(result_.ok()) << result_.error();
      // The loop thread is gone, so these need no lock. They must not carry a handle of the ended
      // application into the next start.
      g_app.reset();
      g_held.clear();
    }
    // `TearDown` also runs when `SetUp` has failed, and `control_` may then still be null.
    if (control_) {
      EXPECT_EQ(control({{"op", "alive"}}), 0) << "runtime objects alive after the loop";
      EXPECT_EQ(control({{"op", "not_modelled"}}), Json::array());
    }
  }

  // One request and one reply, both JSON text. The reply is allocated with the COM task allocator
  // and belongs to the caller, hence the CoTaskMemFree after parsing; a null reply is read as JSON
  // null.
  Json control(const Json& request) {
    char* reply = control_(request.dump().c_str());
    Json out = Json::parse(reply ? reply : "null");
    CoTaskMemFree(reply);
    return out;
  }

  Json views() { return control({{"op", "views"}}); }

  // Views whose page was answered 200.
  std::size_t loaded_views() {
    std::size_t n = 0;
    for (const auto& view : views()) {
      // The break counts a view once however often it loaded: a page loaded again after a crash
      // has two entries and still adds 1. Whether the view is closed is not looked at here.
      for (const auto& load : view["loaded"]) {
        if (load.contains("answer") && load["answer"].is_object() &&
            load["answer"]["status"] == 200) {
          ++n;
          break;
        }
      }
    }
    return n;
  }

  // The index of the view of a window, by its title.
  int view_of(const std::string& label) {
    std::string title;
    for (const auto& window : config::windows()) {
      if (window.label == label) title = window.title;
    }
    const Json all = views();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i]["title"] == title && !all[i]["closed"].get<bool>()) return static_cast<int>(i);
    }
    return -1;
  }

  Json posted(int view) { return views()[view]["posted"]; }

  // A page's call: the answer that reaches the page, once one has.
  Json call(const std::string& label, const std::string& source, const std::string& json) {
    const int view = view_of(label);
    // Counted before the message goes out; counted after it, a quick answer would be taken for an
    // old one and the wait would run out.
    const std::size_t before = posted(view).size();
    control({{"op", "message"}, {"view", view}, {"source", source}, {"json", json}});
    Json answer;
    eventually([&] {
      auto list = posted(view);
      if (list.size() <= before) return false;
      answer = Json::parse(list.back().get<std::string>());
      return true;
    });
    return answer;
  }

  HMODULE loader_ = nullptr;
  char*(STDAPICALLTYPE* control_)(const char*) = nullptr;
  std::thread loop_;
  // Atomic because the case for "Quit" polls it while the loop thread is still running.
  std::atomic<bool> ended_{false};
  // Starts as an error, so a loop that never stored its result cannot pass for a good end.
  Result<int> result_ = Err{"not run"};
};

TEST_F(Pages, EachWindowGetsItsViewAndPageOnTheAppOriginWithTheSafeSettings) {
  start();
  const Json all = views();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(control({{"op", "schemes"}}),
            Json::parse(R"([{"name":"brindleway","secure":true,"authority":true}])"));
  for (const auto& window : config::windows()) {
    SCOPED_TRACE(window.label);
    // Looked up by title, since the views need not come in the order of the configured windows.
    const Json view = all[view_of(window.label)];
    EXPECT_EQ(view["source"], "brindleway://localhost/" + window.page);
    EXPECT_EQ(view["background_alpha"], 0);
    // The web view's default background is white; set only after the load, the transparent one
    // could come too late for the first paint.
    EXPECT_TRUE(view["background_before_load"].get<bool>());
    EXPECT_EQ(view["filters"][0]["uri"], "brindleway://*");
    ASSERT_EQ(view["scripts"].size(), 1u);
    EXPECT_NE(view["scripts"][0].get<std::string>().find("__bwChannel"), std::string::npos);
    const Json settings = view["settings"];
    for (const char* off :
         {"AreDevToolsEnabled", "AreDefaultContextMenusEnabled", "IsZoomControlEnabled",
          "AreBrowserAcceleratorKeysEnabled", "AreHostObjectsAllowed", "IsStatusBarEnabled"}) {
      EXPECT_FALSE(settings[off].get<bool>()) << off;
    }
    EXPECT_TRUE(settings["IsWebMessageEnabled"].get<bool>());
    // Hidden windows, hidden views, filling the client area.
    EXPECT_FALSE(view["visible"].get<bool>());
    // The bounds are x, y, width and height, so index 2 is the width.
    EXPECT_GT(view["bounds"][2].get<int>(), 0);
  }
}

TEST_F(Pages, PagesAreServedFromTheTableWithStatusTypeAndPolicyAndOtherOriginsAre404) {
  start();
  const int main = view_of("main");
  struct Case {
    const char* uri;
    int status;  // 0: the program is not asked (not its scheme)
    const char* type;
    const char* body;
  };
  // A path outside the table falls back to the main page, never to anything else: ".." reaches
  // no file, only keys of the table.
  const Case cases[] = {
      {"brindleway://localhost/index.html", 200, "text/html", "<title>main</title>"},
      {"brindleway://localhost/", 200, "text/html", "<title>main</title>"},
      {"brindleway://localhost/overlay", 200, "text/html", "<title>overlay</title>"},
      {"brindleway://localhost/assets/app.js", 200, "text/javascript", "console.log(1)"},
      {"brindleway://localhost/index.html?x=1#y", 200, "text/html", "<title>main</title>"},
      {"brindleway://localhost/missing.png", 200, "text/html", "<title>main</title>"},
      {"brindleway://localhost/../overlay.html", 200, "text/html", "<title>overlay</title>"},
      {"brindleway://localhost/..%2F..%2Fwindows%2Fwin.ini", 200, "text/html",
       "<title>main</title>"},
      {"brindleway://localhost:8080/index.html", 404, "text/plain", "not found"},
      {"brindleway://user@localhost/index.html", 404, "text/plain", "not found"},
      {"brindleway://other/index.html", 404, "text/plain", "not found"},
      {"https://localhost/index.html", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const Json answer = control({{"op", "request"}, {"view", main}, {"uri", c.uri}});
    if (c.status == 0) {
      EXPECT_TRUE(answer.is_null());
      continue;
    }
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["status"], c.status);
    const std::string type = answer["headers"].value("Content-Type", "");
    // Only the start is compared, so a type with a parameter passes: "text/html; charset=utf-8"
    // matches "text/html".
    EXPECT_EQ(type.substr(0, std::string(c.type).size()), c.type);
    EXPECT_EQ(answer["headers"].value("X-Content-Type-Options", ""), "nosniff");
    const std::string policy = answer["headers"].value("Content-Security-Policy", "");
    EXPECT_NE(answer["body"].get<std::string>().find(c.body), std::string::npos);
    // The configured policy has only `default-src 'self'`. The expected `script-src` therefore
    // shows that the page's hash was joined with the sources of `default-src`, so that scripts
    // from the app's origin still run beside the hashed one.
    if (c.status == 200 && std::string(c.type) == "text/html") {
      EXPECT_NE(policy.find("script-src 'self' 'sha256-dGVzdA=='"), std::string::npos) << policy;
    } else {
      EXPECT_EQ(policy, "");
    }
  }
}

TEST_F(Pages, CommandsAreAnsweredToTheCallingPageWithTheirIdAndBadCallsGetAnError) {
  start();
  const std::string page = "brindleway://localhost/index.html";
  // From the main page: answered there, with the window the view belongs to.
  Json answer = call("main", page, R"({"id":7,"command":"echo","body":"{\"a\":1}"})");
  EXPECT_EQ(answer["id"], 7);
  EXPECT_EQ(answer["status"], 200);
  // The answer's `text` is itself JSON text inside the JSON answer, so it is parsed a second time
  // and compared by value, not by the order of its keys.
  EXPECT_EQ(Json::parse(answer["text"].get<std::string>()),
            Json::parse(R"({"window":"main","args":{"a":1}})"));
  // The label is the view's, whatever the message says of itself.
  answer = call("hud", "brindleway://localhost/hud.html",
                R"({"id":8,"command":"echo","body":"{}","window":"main"})");
  EXPECT_EQ(Json::parse(answer["text"].get<std::string>())["window"], "hud");
  // Still just the answer to id 7: the one for the hud's call did not come here.
  EXPECT_TRUE(posted(view_of("main")).size() == 1u);

  // The body alone is 10 * 1024 * 1024 = 10485760 characters. The id stands at the front, and the
  // refusal with 413 must still carry it, so that the page can match it to its call.
  const std::string big =
      "{\"id\":9,\"command\":\"echo\",\"body\":\"" + std::string(10 * 1024 * 1024, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string source, json;
    Json id;
    int status;
  };
  const Case cases[] = {
      {"another origin", "https://evil.example/", R"({"id":1,"command":"echo","body":"{}"})", 1,
       403},
      {"a page with no address", "", R"({"id":2,"command":"echo","body":"{}"})", 2, 403},
      // Its id is still read: the call gets its answer.
      {"malformed JSON", page, R"({"id":3,"comm)", 3, 400},
      {"malformed JSON without an id", page, R"({"comm)", nullptr, 400},
      {"no command", page, R"({"id":4,"body":"{}"})", 4, 400},
      {"no id", page, R"({"command":"echo","body":"{}"})", nullptr, 400},
      {"a 10 MB message", page, big, 9, 413},
      {"an unknown command", page, R"({"id":5,"command":"nope","body":"{}"})", 5, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer = call("main", c.source, c.json);
    EXPECT_EQ(answer["id"], c.id);
    EXPECT_EQ(answer["status"], c.status);
    // An error's text is a JSON string, where the echo command answers with an object.
    EXPECT_TRUE(Json::parse(answer["text"].get<std::string>()).is_string());
  }
  // And the channel still works.
  EXPECT_EQ(call("main", page, R"({"id":10,"command":"echo","body":"{}"})")["status"], 200);
}

TEST_F(Pages, AnAnswerAfterItsWindowClosedIsDropped) {
  start();
  const int overlay = view_of("overlay");
  control({{"op", "message"},
           {"view", overlay},
           {"source", "brindleway://localhost/overlay.html"},
           {"json", R"({"id":1,"command":"hold","body":"{}"})"}});
  // The command must have arrived before the window closes; otherwise there might be no held call
  // to answer late.
  ASSERT_TRUE(eventually([] {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_held.size() == 1;
  }));
  {
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_TRUE(g_app->window("overlay")->close().ok());
  }
  // Waits until the view is really closed, so that the answer below is late and not merely close
  // behind.
  ASSERT_TRUE(eventually([&] { return view_of("overlay") == -1; }));
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_held.front().resolve(Json("late"));
  }
  // The others go on; none of them got the late answer.
  const Json answer =
      call("main", "brindleway://localhost/index.html", R"({"id":2,"command":"echo","body":"{}"})");
  EXPECT_EQ(answer["id"], 2);
  for (const auto& view : views()) {
    for (const auto& message : view["posted"]) {
      EXPECT_EQ(message.get<std::string>().find("late"), std::string::npos);
    }
  }
}

TEST_F(Pages, EventsSentBeforeAPageIsReadyArriveOnceInOrderInEveryPage) {
  start();
  {
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_TRUE(g_app->emit("main", "third", Json(3)).ok());
  }
  // Lists the event names in the order the scripts ran. A name delivered twice appears twice, so
  // comparing with the expected list catches repeats and a wrong order as well as losses.
  auto dispatched = [](const Json& view) {
    std::vector<std::string> names;
    for (const auto& script : view["executed"]) {
      for (const char* name : {"first", "second", "third"}) {
        if (script.get<std::string>().find(std::string("\"") + name + "\"") != std::string::npos) {
          names.push_back(name);
        }
      }
    }
    return names;
  };
  const std::vector<std::string> expected{"first", "second", "third"};
  // Waits for at least three names per view, and the exact comparison comes afterwards: a fourth
  // entry ends the wait but fails the check. Though the events are sent with "main", every view
  // must get them.
  ASSERT_TRUE(eventually([&] {
    for (const auto& view : views()) {
      if (dispatched(view).size() < 3) return false;
    }
    return true;
  }));
  for (const auto& view : views()) EXPECT_EQ(dispatched(view), expected) << view["title"];
}

TEST_F(Pages, NavigationAwayNewWindowsAndEveryPermissionAreRefused) {
  start();
  const int main = view_of("main");
  struct Case {
    const char* uri;
    bool frame;
    bool cancelled;
  };
  for (const Case& c :
       {Case{"https://example.com/", false, true}, Case{"https://example.com/", true, true},
        Case{"file:///C:/windows/win.ini", false, true}, Case{"about:blank", true, true},
        Case{"brindleway://localhost.evil/index.html", false, true},
        Case{"brindleway://localhost/overlay.html", false, false},
        Case{"brindleway://localhost/overlay.html", true, false}}) {
    SCOPED_TRACE(std::string(c.uri) + (c.frame ? " (frame)" : ""));
    EXPECT_EQ(control({{"op", "navigate"}, {"view", main}, {"uri", c.uri}, {"frame", c.frame}}),
              c.cancelled);
  }
  // The app's own address is refused too: handled without a new window, so the runtime opens none
  // of its own.
  for (const char* uri : {"https://example.com/", "brindleway://localhost/index.html"}) {
    EXPECT_EQ(control({{"op", "new_window"}, {"view", main}, {"uri", uri}}),
              Json::parse(R"({"handled":true,"new_window":false})"));
  }
  // Walks the kinds by number from the first to the last named here; a kind with a higher number
  // needs a new upper bound.
  for (int kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
       kind <= COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT; ++kind) {
    EXPECT_EQ(control({{"op", "permission"}, {"view", main}, {"kind", kind}}),
              static_cast<int>(COREWEBVIEW2_PERMISSION_STATE_DENY))
        << "permission kind " << kind;
  }
}

TEST_F(Pages, ACrashedPageIsLoadedAgainAndALostBrowserBuildsTheViewsAgain) {
  start();
  const int main = view_of("main");
  control({{"op", "process_failed"},
           {"view", main},
           {"kind", static_cast<int>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)}});
  // Two loads in the same view, the first one and the reload. The view itself was kept, so the
  // index `main` is still good.
  ASSERT_TRUE(eventually([&] { return views()[main]["loaded"].size() == 2; }));
  EXPECT_EQ(views()[main]["reloads"], 1);
  EXPECT_EQ(views()[main]["loaded"][1]["answer"]["status"], 200);

  // The failure is reported to one view only, yet all six have to be built again, because they
  // share one browser process.
  control({{"op", "process_failed"},
           {"view", main},
           {"kind", static_cast<int>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)}});
  // Six new views with their pages; the old ones closed and released.
  ASSERT_TRUE(eventually([&] {
    const Json all = views();
    for (const auto& view : all) {
      if (view["closed"].get<bool>()) return false;
    }
    return all.size() == 6 && loaded_views() == 6;
  })) << views().dump(1);
  // Events still reach the new pages.
  {
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_TRUE(g_app->emit("main", "after", Json()).ok());
  }
  EXPECT_TRUE(eventually([&] {
    // Asked for inside the wait, because the views were replaced and an index from before may
    // point to another one.
    const int scout = view_of("scout");
    const Json all = views();
    if (scout < 0) return false;
    for (const auto& script : all[scout]["executed"]) {
      if (script.get<std::string>().find("\"after\"") != std::string::npos) return true;
    }
    return false;
  })) << views().dump(1);
}

// The browser process ends, as the runtime tells every view, and an event is sent at once,
// before the new views exist: each of the six pages gets it once, in its new view.
TEST_F(Pages, AnEventSentRightAfterTheBrowserEndedReachesEveryNewPage) {
  start();
  // Unlike `process_failed`, this tells every view, so the program hears of the same loss several
  // times and must not load a page twice for it.
  ASSERT_EQ(control({{"op", "browser_exit"}}), true);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    ASSERT_TRUE(g_app->emit("main", "during", Json()).ok());
  }
  auto times_got = [](const Json& view) {
    int n = 0;
    for (const auto& script : view["executed"]) {
      n += script.get<std::string>().find("\"during\"") != std::string::npos;
    }
    return n;
  };
  const bool all_got = eventually([&] {
    std::size_t got = 0;
    for (const auto& view : views()) got += !view["closed"].get<bool>() && times_got(view) > 0;
    return got == 6;
  });
  const Json all = views();
  EXPECT_TRUE(all_got) << all.dump(1);
  for (const auto& view : all) {
    // An old view may still be in the list, closed; only the new ones count.
    if (view["closed"].get<bool>()) continue;
    EXPECT_EQ(times_got(view), 1) << view["title"];
    EXPECT_EQ(view["loaded"].size(), 1u) << view["title"];
  }
}

TEST_F(Pages, TheViewFollowsItsWindowsSizeAndVisibility) {
  start();
  std::optional<Window> main;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    main = g_app->window("main");
  }
  ASSERT_TRUE(main);
  ASSERT_TRUE(main->set_size({900, 700}).ok());
  ASSERT_TRUE(main->show().ok());
  ASSERT_TRUE(eventually([&] {
    const Json view = views()[view_of("main")];
    // The expected size is what the window reports for its client area, not the 900 by 700 asked
    // for. `inner_size` may give no value, and the wait then simply tries again.
    auto inner = main->inner_size();
    return inner && view["visible"].get<bool>() &&
           view["bounds"][2] == static_cast<int>(inner->width) &&
           view["bounds"][3] == static_cast<int>(inner->height);
  })) << views()[view_of("main")].dump();
  ASSERT_TRUE(main->hide().ok());
  EXPECT_TRUE(eventually([&] { return !views()[view_of("main")]["visible"].get<bool>(); }));
}

TEST_F(Pages, AControllerThatFailsForOneWindowLeavesTheOtherFiveWorking) {
  // Names, by its title, the window whose controller is to fail. It must be set before the loop
  // starts, and it is cleared afterwards because the variable belongs to the whole process and
  // would reach later cases.
  SetEnvironmentVariableW(L"BW_STANDIN_FAIL_WINDOW", L"Brindleway HUD");
  start(5);
  SetEnvironmentVariableW(L"BW_STANDIN_FAIL_WINDOW", nullptr);
  EXPECT_EQ(view_of("hud"), -1);
  EXPECT_EQ(views().size(), 5u);
  EXPECT_EQ(call("main", "brindleway://localhost/index.html",
                 R"({"id":1,"command":"echo","body":"{}"})")["status"],
            200);
  // Events reach the five, and an event for the one without a page fails nothing.
  {
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_TRUE(g_app->emit("main", "later", Json()).ok());
  }
  EXPECT_TRUE(eventually([&] {
    for (const auto& view : views()) {
      bool got = false;
      for (const auto& script : view["executed"]) {
        got = got || script.get<std::string>().find("\"later\"") != std::string::npos;
      }
      if (!got) return false;
    }
    return true;
  }));
}

// A file that cannot be opened gives an empty text, so callers can poll before the log exists.
// Binary mode keeps the line ends as written.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Pages, OnlyAFailureThatLosesThePageReloadsItTheOthersAreLogged) {
  testing::TempFolder logs;
  g_log_dir = logs.path();
  start();
  g_log_dir.reset();
  const int hud = view_of("hud");
  struct Case {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    bool reloads;
    const char* logged;
  };
  const Case cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, true, "lost its process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, true, "lost its process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, false,
       "failed unresponsive renderer process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, false, "failed GPU process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, false, "failed utility process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED, false,
       "failed sandbox helper process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED, false,
       "failed plug-in process"},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED, false, "failed unknown"},
  };
  // `lines` starts at 1 for the line that `setup` writes. Each of the eight cases adds one, and
  // two of them reload, so the end is 9 lines and 2 reloads.
  int reloads = 0, lines = 1;
  const auto log = logs.path() / log::kLogFileName;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    control({{"op", "process_failed"}, {"view", hud}, {"kind", static_cast<int>(c.kind)}});
    reloads += c.reloads;
    ++lines;
    // Each failure is one line of the application's log, in the hud's words.
    ASSERT_TRUE(eventually([&] {
      const std::string text = read_text(log);
      return std::count(text.begin(), text.end(), '\n') == lines;
    })) << read_text(log);
    const std::string text = read_text(log);
    // The text ends with a newline, so the search starts just before it to find the one that
    // precedes the last line. For "a\nbc\n", of size 5, it starts at 3, finds 1, and the line
    // begins at 2.
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(last.find(c.logged), std::string::npos) << last;
    EXPECT_NE(last.find("hud"), std::string::npos) << last;
    EXPECT_EQ(views()[hud]["reloads"], reloads);
  }
  // The other windows' pages were never touched.
  EXPECT_EQ(views()[view_of("overlay")]["reloads"], 0);
}

// The main window of this process, and what stands in it in place of its page.
HWND main_window() {
  struct Search {
    HWND found = nullptr;
  } search;
  // Goes through the top-level windows of all programs, so the process is compared too: another
  // running Brindleway has the same title. The match is exact, which leaves out "Brindleway HUD".
  // Returning FALSE ends the search at the first match, and the call then reports FALSE itself, so
  // its result is not used.
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (owner != GetCurrentProcessId() || std::wstring(title) != L"Brindleway") return TRUE;
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What is not there stays empty or null; a case sees by the empty text that the words have gone.
struct Standing {
  std::wstring text;
  HWND try_again = nullptr;
  HWND quit = nullptr;
};

Standing standing_in(HWND window) {
  Standing out;
  // Reading the text of a control in the same process sends a message to its thread, so the loop
  // must be running. The buffer holds 1023 characters, and a longer text would be cut and never
  // equal its constant. Class names are compared without case, as Windows treats them.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Standing*>(param);
        wchar_t kind[32] = {}, words[1024] = {};
        GetClassNameW(child, kind, 32);
        GetWindowTextW(child, words, 1024);
        if (_wcsicmp(kind, L"Static") == 0) s->text = words;
        if (_wcsicmp(kind, L"Button") == 0 && std::wstring(words) == L"Try again")
          s->try_again = child;
        if (_wcsicmp(kind, L"Button") == 0 && std::wstring(words) == L"Quit") s->quit = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and either of them is enough here.
bool framed(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != 0; }

// Without pages the main window says why in the player's words, with its own remedy, in a frame
// with "Try again" and "Quit"; the log has the reason after the start line. "Try again" makes the
// views again, and once the page is there the words and the frame go.
TEST_F(Pages, EachReasonForNoPagesHasItsOwnWordsAndTryAgainBringsThePages) {
  testing::TempFolder folder;
  const auto copied_loader = folder.path() / "WebView2Loader.dll";
  struct Case {
    const char* what;
    std::function<void()> before;  // before the start
    std::function<void()> after;   // after six views came
    const wchar_t* words;
    const char* logged;
    std::function<void()> mend;  // before "Try again"
  };
  const Case cases[] = {
      {"the loader is missing",
       {},
       {},
       kNoLoaderText,
       "cannot load",
       [&] { std::filesystem::copy_file(standin_loader(), copied_loader); }},
      {"no runtime is installed",
       [this] {
         control({{"op", "no_runtime"}, {"on", true}});
       },
       {},
       kNoRuntimeText,
       "WebView2 Runtime is missing",
       [this] {
         control({{"op", "no_runtime"}, {"on", false}});
       }},
      {"the runtime refuses at once",
       [this] {
         control({{"op", "fail_environments"}, {"count", 1}, {"at_once", true}});
       },
       {},
       kRuntimeCannotStartText,
       "WebView2 Runtime cannot start",
       {}},
      {"the runtime fails in its completion",
       [this] {
         control({{"op", "fail_environments"}, {"count", 1}});
       },
       {},
       kRuntimeCannotStartText,
       "WebView2 Runtime cannot start",
       {}},
      {"the browser ends and cannot start again",
       {},
       [this] {
         control({{"op", "fail_environments"}, {"count", 1}});
         control(
             {{"op", "process_failed"},
              {"view", view_of("main")},
              {"kind", static_cast<int>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)}});
       },
       kBrowserLostText,
       "WebView2 Runtime cannot start",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder logs;
    g_log_dir = logs.path();
    // Compares pointers, not words, which is enough because the table holds the very same
    // constant.
    const bool loader_missing = c.words == kNoLoaderText;
    if (c.before) c.before();
    // Only the case that loses its browser needs six pages first. The others expect 0, so this
    // returns at once and the wait for the main window's words does the real waiting.
    start(c.after ? 6 : 0, loader_missing ? copied_loader : standin_loader());
    if (c.after) c.after();
    HWND main = nullptr;
    ASSERT_TRUE(eventually([&] {
      main = main_window();
      return main && standing_in(main).text == c.words;
    })) << (main ? text::narrow(standing_in(main).text) : "no main window");
    EXPECT_TRUE(framed(main));
    const Standing standing = standing_in(main);
    EXPECT_NE(standing.try_again, nullptr);
    EXPECT_NE(standing.quit, nullptr);
    // The start line first, then what is missing.
    const auto log = logs.path() / log::kLogFileName;
    ASSERT_TRUE(eventually([&] { return read_text(log).find(c.logged) != std::string::npos; }))
        << read_text(log);
    // Should the start line be absent, `find` gives npos, the largest value, and the comparison
    // fails as it should.
    EXPECT_LT(read_text(log).find("the application started"), read_text(log).find(c.logged));

    // Cases with no `mend` asked for a single failed environment, which is used up by now, so the
    // next try succeeds without help.
    if (c.mend) c.mend();
    // Built like the message a button sends to its parent. The id is 0 for both buttons, so the
    // handle in the second parameter tells which one was pressed. It is posted because the window
    // belongs to the loop thread.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(standing.try_again));
    EXPECT_TRUE(eventually([&] { return standing_in(main).text.empty() && !framed(main); }))
        << text::narrow(standing_in(main).text);
    // A loader copied to another path is a separate module to Windows, while `control_` belongs to
    // the one loaded in `SetUp`, so the views are counted only where that one is used.
    if (!loader_missing) {
      EXPECT_TRUE(eventually([&] {
        std::size_t open = 0;
        for (const auto& view : views()) open += !view["closed"].get<bool>();
        // At least six, because `loaded_views` also counts closed views that are still listed,
        // while `open` counts the living ones exactly.
        return open == 6 && loaded_views() >= 6;
      })) << views().dump(1);
    }
    g_log_dir.reset();
    // The loop must be joined before the next round: assigning a new thread to a `loop_` that is
    // still joinable would end the process.
    stop();
    control({{"op", "no_runtime"}, {"on", false}});
    control({{"op", "fail_environments"}, {"count", 0}});
  }
}

// "Quit" in place of the page ends the program with code 0.
TEST_F(Pages, QuitInPlaceOfThePagesEndsTheProgram) {
  control({{"op", "no_runtime"}, {"on", true}});
  start(0);
  HWND main = nullptr;
  ASSERT_TRUE(eventually([&] {
    main = main_window();
    return main && standing_in(main).quit != nullptr;
  }));
  control({{"op", "no_runtime"}, {"on", false}});
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
               reinterpret_cast<LPARAM>(standing_in(main).quit));
  EXPECT_TRUE(eventually([&] { return ended_.load(); }));
  // Joined here and not through `stop`, which would ask the application to exit and so hide
  // whether the button did it. `TearDown` then finds no loop, so `g_app` is reset here as well.
  loop_.join();
  g_app.reset();
  ASSERT_TRUE(result_.ok()) << result_.error();
  EXPECT_EQ(*result_, 0);
}

}  // namespace
}  // namespace bw::shell::win32
