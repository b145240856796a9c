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

// A page's command, from the extension to the program's view of that page, as "(sayay)": the
// address of the page at the moment of the call, the command's name (bytes, so that a NUL in it
// reaches the program, which refuses it) and the JSON body of its arguments.
// The program answers each with a reply as "(is)": the HTTP-like status (200 for a value, another
// for an error) and the answer's JSON text. One message each way, in place of a fetch through the
// command channel's scheme and its several messages.
inline constexpr char kCallMessage[] = "bw-call";
inline constexpr char kCallParameters[] = "(sayay)";
inline constexpr char kAnswerParameters[] = "(is)";
// The function the extension gives every page on the app's origin (the main frame's own world):
// __bwChannel(command, body, done, shared) calls done(status, text) once, with status 0 and the
// reason when the program could not be reached; identical shared reads in flight from several
// pages share one call. pages/src/shared/host/host.ts uses it where it exists.
inline constexpr char kChannelFunction[] = "__bwChannel";

}  // namespace bw::shell::gtk
