// Loaded by WebKit into the web process that runs the six pages, before any page starts: it paces
// the process's JavaScript allocator, trims its C allocator once the pages have loaded and every
// minute, runs the program's events in the pages it names and gives each page a direct channel to
// the program for its commands.
#include "shell/gtk/web_extension.h"

#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/c_allocator.h"
#include "shell/gtk/js_allocator.h"
#include "text/text.h"

namespace {

WebKitWebExtension* g_extension = nullptr;

void run_in_page(WebKitWebExtension* extension, guint64 page_id, const char* script) {
  WebKitWebPage* page = webkit_web_extension_get_page(extension, page_id);
  if (!page) return;  // gone since the message was sent
  // Deprecated in 2.50 with nothing in its place in this API; the page's own script world is
  // the main frame's.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* js = frame ? webkit_frame_get_js_context(frame) : nullptr;
  if (!js) return;
  if (JSCValue* result = jsc_context_evaluate(js, script, -1)) g_object_unref(result);
  jsc_context_clear_exception(js);
  g_object_unref(js);
}

gboolean on_message(WebKitWebExtension* extension, WebKitUserMessage* message, gpointer) {
  using bw::shell::gtk::kDispatchMessage;
  using bw::shell::gtk::kDispatchParameters;
  if (std::strcmp(webkit_user_message_get_name(message), kDispatchMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kDispatchParameters))) {
    return TRUE;
  }
  const char* script = nullptr;
  GVariantIter* pages = nullptr;
  g_variant_get(parameters, "(&sat)", &script, &pages);
  guint64 page_id = 0;
  while (g_variant_iter_next(pages, "t", &page_id)) run_in_page(extension, page_id, script);
  g_variant_iter_free(pages);
  return TRUE;
}

// ----- the pages' channel for commands ---------------------------------------------------------

// A JavaScript value as JavaScriptCore writes it, whole: a lone surrogate stays as it is, and a
// NUL does not end it.
std::string raw_text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return "";
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", size);
  g_bytes_unref(bytes);
  return out;
}

GVariant* byte_array(const std::string& bytes) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

// A JavaScript value as UTF-8 text, as a GVariant string must be: ill-formed parts become U+FFFD.
std::string text_of(JSCValue* value) { return bw::text::utf8_lossy(raw_text_of(value)); }

// Hands the page its answer: done(status, text). What the callback throws stays in the page.
void answer(JSCValue* done, int status, const char* text) {
  if (JSCValue* result =
          jsc_value_function_call(done, G_TYPE_INT, status, G_TYPE_STRING, text, G_TYPE_NONE)) {
    g_object_unref(result);
  }
  if (JSCContext* js = jsc_value_get_context(done)) jsc_context_clear_exception(js);
}

// A call that an answer never reached is not joined for ever: after this long a shared read
// goes out again on its own.
constexpr gint64 kJoinForMicroseconds = 10 * G_USEC_PER_SEC;

// One call on its way to the program and those who wait for its answer: the page that made it,
// and for a shared read, the pages that asked the same while it was out.
struct Call {
  gint64 started = 0;
  std::vector<JSCValue*> waiting;
};
// The shared reads in flight, by command and body.
std::map<std::string, std::shared_ptr<Call>> g_shared_in_flight;

// What the answer's callback gets: the call, and its key among the shared reads (empty if none).
struct Pending {
  std::shared_ptr<Call> call;
  std::string shared_key;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::vector<JSCValue*> waiting = std::move(pending->call->waiting);
  if (auto found = g_shared_in_flight.find(pending->shared_key);
      found != g_shared_in_flight.end() && found->second == pending->call) {
    g_shared_in_flight.erase(found);
  }
  delete pending;
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  gint32 status = 0;
  std::string text = error ? error->message : "the program sent no answer";
  if (reply) {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(bw::shell::gtk::kAnswerParameters))) {
      const char* answer_text = nullptr;
      g_variant_get(parameters, "(i&s)", &status, &answer_text);
      text = answer_text;
    } else {
      text = "the program's answer has no status and text";
    }
    g_object_unref(reply);
  }
  if (error) g_error_free(error);
  for (JSCValue* done : waiting) {
    answer(done, status, text.c_str());
    g_object_unref(done);
  }
}

// __bwChannel(command, body, done, shared): one message to the program's view of this page. The
// program decides whether the page may call, from the page's address sent along. A shared read
// (a command whose answer is the same whichever page asks) that another page of this process is
// already waiting for sends nothing and gets that call's answer.
void on_channel_call(JSCValue* command, JSCValue* body, JSCValue* done, JSCValue* shared,
                     gpointer data) {
  if (!jsc_value_is_function(done)) return;
  guint64 page_id = *static_cast<guint64*>(data);
  WebKitWebPage* page = g_extension ? webkit_web_extension_get_page(g_extension, page_id) : nullptr;
  if (!page) {
    answer(done, 0, "the page is closing");
    return;
  }
  const char* address = webkit_web_page_get_uri(page);
  std::string uri = address ? bw::text::utf8_lossy(address) : "";
  std::string name = text_of(command);
  // The body goes as bytes, as it is; the program reads it as JSON.
  std::string body_text = jsc_value_is_string(body) ? raw_text_of(body) : "";
  auto call = std::make_shared<Call>();
  call->started = g_get_monotonic_time();
  std::string shared_key;
  if (jsc_value_to_boolean(shared)) {
    shared_key = name + '\n' + body_text;
    auto& in_flight = g_shared_in_flight[shared_key];
    if (in_flight && call->started - in_flight->started < kJoinForMicroseconds) {
      in_flight->waiting.push_back(g_object_ref(done));
      return;
    }
    in_flight = call;
  }
  call->waiting.push_back(g_object_ref(done));
  auto* pending = new Pending{call, std::move(shared_key)};
  GVariant* parameters =
      g_variant_new("(s@ay@ay)", uri.c_str(), byte_array(name), byte_array(body_text));
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(bw::shell::gtk::kCallMessage, parameters), nullptr, on_answer,
      pending);
}

// Every new document of a page's main frame gets the channel before its scripts run.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* js = webkit_frame_get_js_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!js) return;
  auto* page_id = new guint64(webkit_web_page_get_id(page));
  JSCValue* channel = jsc_value_new_function(
      js, bw::shell::gtk::kChannelFunction, G_CALLBACK(on_channel_call), page_id,
      [](gpointer data) { delete static_cast<guint64*>(data); }, G_TYPE_NONE, 4, JSC_TYPE_VALUE,
      JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(js, bw::shell::gtk::kChannelFunction, channel);
  g_object_unref(channel);
  g_object_unref(js);
}

// Each page's document loaded: what its start-up freed goes back to the system once all are in,
// and what the pages free later every minute.
// Never deleted: the process ends without tearing it down.
bw::shell::gtk::TrimWhenQuiet* g_trim = nullptr;

void on_document_loaded(WebKitWebPage*, gpointer) { g_trim->request(); }

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "document-loaded", G_CALLBACK(on_document_loaded), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_extension = extension;
  (void)bw::shell::gtk::pace_js_allocator();
  g_trim = new bw::shell::gtk::TrimWhenQuiet(bw::shell::gtk::kTrimAfterLoadsMs,
                                             bw::shell::gtk::kTrimEveryMs);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
  webkit_web_extension_send_message_to_context(
      extension, webkit_user_message_new(bw::shell::gtk::kExtensionReadyMessage, nullptr), nullptr,
      nullptr, nullptr);
}
