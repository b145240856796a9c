// The updater on Windows: the release JSON through the program's WinHTTP client (only https, the
// certificate and host name verified, no proxy, no redirects). Installing a package is not built
// for Windows yet: a running executable cannot be renamed over there, and the hand-over to the
// new process has to wait for the single instance's release. Both answer with a clear text.
#include <io.h>

#include "net/net.h"
#include "shell/core/command_line_win32.h"
#include "shell/core/updater_platform.h"
#include "text/text_win32.h"

namespace bw::shell {

namespace {

constexpr const char* kNoInstall = "this Windows build does not install updates yet";

}  // namespace

namespace updater_platform {

Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout) {
  if (settings.ca_file) return Err{"the Windows HTTP client takes no certificate file of its own"};
  net::ClientOptions options;
  options.total_timeout = timeout;
  options.max_body_bytes = kMaxManifestBytes;
  auto client = net::HttpClient::create(options);
  if (!client) return Err{"the HTTP client could not be built: " + client.error()};
  net::Request request;
  request.url = url;
  request.headers = {{"Accept", "application/json"}};
  auto reply = (*client)->exchange(request);
  if (auto* error = std::get_if<net::SendError>(&reply)) {
    if (error->head_received()) return Reply{error->status, ""};
    return Err{"error sending request for url (" + url + "): " + error->text};
  }
  auto& response = std::get<net::Response>(reply);
  return Reply{response.status, std::move(response.body)};
}

Result<std::filesystem::path> new_package_file(const std::filesystem::path&) {
  return Err{kNoInstall};
}

Result<void> download_package(const UpdaterSettings&, const std::string&, std::uint64_t,
                              const std::filesystem::path&,
                              const std::function<void(const DownloadProgress&)>&) {
  return Err{kNoInstall};
}

Result<Installed> install_package(const UpdaterSettings&, const std::filesystem::path&,
                                  const std::filesystem::path&) {
  return Err{kNoInstall};
}

}  // namespace updater_platform

bool folder_writable(const std::filesystem::path& folder) {
  return ::_waccess(folder.c_str(), 2) == 0;
}

Result<std::filesystem::path> current_executable() {
  auto path = win32::executable_path();
  if (path.empty()) return Err{text::last_error_text("cannot find the running executable")};
  return std::filesystem::path(path);
}

Result<void> restart_process(const std::vector<std::string>&) {
  return Err{"this Windows build does not restart itself yet"};
}

}  // namespace bw::shell
