// Loaded by WebKit into the web process that runs the six pages, before any page starts: it paces
// the process's JavaScript allocator and runs the program's events in the pages it names.
#include "shell/gtk/web_extension.h"

#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "shell/gtk/js_allocator.h"

namespace {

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

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  (void)bw::shell::gtk::pace_js_allocator();
  g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), nullptr);
  webkit_web_extension_send_message_to_context(
      extension, webkit_user_message_new(bw::shell::gtk::kExtensionReadyMessage, nullptr), nullptr,
      nullptr, nullptr);
}
