#include "shell/core/updater.h"

namespace bw::shell {

Result<UpdaterSettings> read_updater_settings(const Json&) {
  return Err{"Updater does not have any endpoints set."};
}

Updater::Updater(UpdaterSettings settings, Version current, std::filesystem::path executable)
    : settings_(std::move(settings)), current_(std::move(current)), executable_(std::move(executable)) {}

Result<std::optional<UpdateManifest>> Updater::check(std::chrono::milliseconds) const {
  return Err{"Could not fetch a valid release JSON from the remote"};
}

Result<void> Updater::download_and_install(const UpdateManifest&,
                                           const std::function<void(const DownloadProgress&)>&) const {
  return Err{"updates cannot be installed yet"};
}

Result<void> restart_process(const std::vector<std::string>&) {
  return Err{"restart is not available yet"};
}

}  // namespace bw::shell
