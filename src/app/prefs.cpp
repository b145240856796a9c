// The shell preferences: the `prefs` reader and the two flags they land in.
#include "app/app.h"
#include "json/json.h"

namespace bw::app {

namespace {

using json::Json;

constexpr std::array<json::RecordField<Prefs>, 2> kPrefsFields = {{
    {"trayOnClose", json::read_member<&Prefs::tray_on_close, json::read_bool>},
    {"openOnLeague", json::read_member<&Prefs::open_on_league, json::read_bool>},
}};

}  // namespace

Result<Prefs> read_prefs(const Json& value) {
  return json::read_record(value, "struct Prefs", kPrefsFields);
}

void set_shell_prefs(const Shell& shell, const Prefs& prefs) {
  shell.tray_on_close->store(prefs.tray_on_close);
  shell.open_on_league->store(prefs.open_on_league);
}

}  // namespace bw::app
