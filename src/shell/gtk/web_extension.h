// What the program and its web extension (web_extension.cpp) say to each other.
#pragma once

namespace bw::shell::gtk {

// From the extension, once it is in place in a new web process: no parameters.
inline constexpr char kExtensionReadyMessage[] = "bw-extension-ready";
// From the program: one event for several pages of that process, as "(sat)": the dispatch
// script and the ids of the pages (webkit_web_view_get_page_id) that run it. One message
// reaches every page in place of one script evaluation per view, each with its own round trip.
inline constexpr char kDispatchMessage[] = "bw-dispatch";
inline constexpr char kDispatchParameters[] = "(sat)";

}  // namespace bw::shell::gtk
