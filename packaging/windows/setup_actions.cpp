// The installer's own actions: a DLL in the package's Binary table (brindleway.wxs), loaded by
// Windows Installer while it runs; nothing of it is installed.
//
// - EndRunningBrindleway, before the installer checks and replaces the files: a Brindleway of this
//   user that runs (in the tray, after a start at login) holds them, so it is asked to end through
//   its single instance and the installer waits for it.
// - NoteRestartNeeded, in the interface's sequence once the install ran: sets BW_RESTART_NEEDED
//   when the installer finishes only at the computer's restart (a file that was still in use is
//   replaced then), so the finish page says so instead of "is installed".
#include <windows.h>
// After windows.h, which they need.
#include <msi.h>
#include <msiquery.h>

#include <chrono>
#include <string>

#include "shell/core/single_instance_win32.h"
#include "text/text_win32.h"

namespace {

// How long a running Brindleway has to end: it ends within moments of being asked.
constexpr auto kEndWait = std::chrono::seconds(30);

// One line in the installer's log.
void log_line(MSIHANDLE install, const std::string& line) {
  const MSIHANDLE record = MsiCreateRecord(0);
  if (!record) return;
  MsiRecordSetStringW(record, 0, bw::text::widen("Brindleway: " + line).c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

bool property_set(MSIHANDLE install, const wchar_t* name) {
  wchar_t value[16] = {};
  DWORD size = 16;
  const UINT got = MsiGetPropertyW(install, name, value, &size);
  return (got == ERROR_SUCCESS || got == ERROR_MORE_DATA) && size > 0;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall EndRunningBrindleway(MSIHANDLE install) {
  using bw::shell::win32::EndOutcome;
  const auto ended = bw::shell::win32::end_running_instance(BW_APP_IDENTIFIER, kEndWait);
  if (!ended) {
    log_line(install, "a running Brindleway could not be asked to end: " + ended.error());
  } else if (*ended == EndOutcome::StillRuns) {
    log_line(install, "a running Brindleway did not end within " +
                          std::to_string(kEndWait.count()) +
                          " s; files it holds are replaced when the computer restarts");
  } else {
    log_line(install, *ended == EndOutcome::Ended
                          ? "the running Brindleway was asked to end, and ended"
                          : "no Brindleway runs");
  }
  // The install goes on either way: what is still in use is replaced at the restart, which the
  // finish page then asks for.
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall NoteRestartNeeded(MSIHANDLE install) {
  if (MsiGetMode(install, MSIRUNMODE_REBOOTATEND) || property_set(install, L"ReplacedInUseFiles")) {
    MsiSetPropertyW(install, L"BW_RESTART_NEEDED", L"1");
    log_line(install, "the install finishes when the computer restarts");
  }
  return ERROR_SUCCESS;
}
