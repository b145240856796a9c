// The shell preferences: the `prefs` reader and the two flags they land in.
#include "app/app.h"
#include "json/json.h"

namespace bw::app {

namespace {

using shell::Json;

Result<Prefs> read_prefs_object(const Json& object) {
  std::optional<bool> tray_on_close;
  std::optional<bool> open_on_league;
  // The object's keys come in ascending byte order, so "openOnLeague" is examined first.
  for (const auto& [key, value] : object.items()) {
    std::optional<bool>* field = key == "trayOnClose"    ? &tray_on_close
                                 : key == "openOnLeague" ? &open_on_league
                                                         : nullptr;
    if (!field) continue;
    auto flag = json::read_bool(value);
    if (!flag) return Err{flag.error()};
    *field = *flag;
  }
  if (!tray_on_close) return Err{"missing field `trayOnClose`"};
  if (!open_on_league) return Err{"missing field `openOnLeague`"};
  return Prefs{*tray_on_close, *open_on_league};
}

Result<Prefs> read_prefs_array(const Json& array) {
  auto too_short = [&] {
    return Err{"invalid length " + std::to_string(array.size()) +
               ", expected struct Prefs with 2 elements"};
  };
  if (array.empty()) return too_short();
  auto tray_on_close = json::read_bool(array[0]);
  if (!tray_on_close) return Err{tray_on_close.error()};
  if (array.size() == 1) return too_short();
  auto open_on_league = json::read_bool(array[1]);
  if (!open_on_league) return Err{open_on_league.error()};
  if (array.size() > 2) {
    return Err{"invalid length " + std::to_string(array.size()) +
               ", expected fewer elements in array"};
  }
  return Prefs{*tray_on_close, *open_on_league};
}

}  // namespace

Result<Prefs> read_prefs(const Json& value) {
  if (value.is_object()) return read_prefs_object(value);
  if (value.is_array()) return read_prefs_array(value);
  return Err{json::invalid_type(value, "struct Prefs")};
}

void set_shell_prefs(const Shell& shell, const Prefs& prefs) {
  shell.tray_on_close->store(prefs.tray_on_close);
  shell.open_on_league->store(prefs.open_on_league);
}

}  // namespace bw::app
