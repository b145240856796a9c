// The updater on Windows: the release JSON and the package through WinHTTP, the package straight
// into a file (only https, the certificate and host name verified, no proxy, no redirects). A
// verified package is installed by Windows Installer, which cannot replace a running program: a
// copy of this executable, started as the helper, takes the package only from the update staging
// folder, holds it so that it cannot be changed, verifies it again with the program's own key,
// waits for the program to end, runs `msiexec /i <package> /passive` with its log beside the
// program's log, logs a failure with the installer's exit code, and starts the program again (the
// new version, or the old one when the install failed). A restart goes through the same helper,
// which waits until the single instance is free. The helper learns the program from a handle of
// the program's process that it inherits, never from a path on its command line.
#include <windows.h>
// After windows.h, which they need.
#include <io.h>
#include <tlhelp32.h>
#include <winhttp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include "log/log.h"
#include "net/winhttp_win32.h"
#include "shell/core/command_line_win32.h"
#include "shell/core/processes.h"
#include "text/text_win32.h"
#include "updater/minisign.h"
#include "updater/update_helper_win32.h"
#include "updater/updater_platform.h"

namespace bw::updater {

namespace fs = std::filesystem;
using net::WinHttpHandle;
using shell::current_executable;

namespace {

// Removes what earlier updates left behind (a helper cannot remove itself); what is in use stays.
void remove_leftovers(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

// A new file of the folder, named <stem>-<process>-<n><extension>, created exclusively.
Result<fs::path> new_file(const fs::path& folder, const std::wstring& stem,
                          const std::wstring& extension) {
  for (unsigned n = 0; n < 1000; ++n) {
    fs::path path =
        folder / (stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(n) + extension);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return Err{text::last_error_text("cannot create a file in " + folder.string())};
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::string winhttp_error(DWORD code) {
  return text::system_message(code, GetModuleHandleW(L"winhttp.dll")) + " (" +
         std::to_string(code) + ")";
}

// One GET over https (the certificate and host name verified by WinHTTP, no proxy, no redirects),
// each step within `step`, the whole before `deadline`. The reply's head goes to `on_head` (its
// status and announced length), which says whether to read the body; the body goes to `on_piece`
// in pieces, which may stop it with an error. Fails with the system's words when the exchange
// fails.
Result<void> https_get(
    const std::string& url, const std::wstring& headers, std::chrono::milliseconds step,
    std::chrono::steady_clock::time_point deadline,
    const std::function<Result<bool>(DWORD status, std::optional<std::uint64_t> length)>& on_head,
    const std::function<Result<void>(const char* data, DWORD size)>& on_piece) {
  const std::wstring wide_url = text::widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), static_cast<DWORD>(wide_url.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return Err{"not an https address"};
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  WinHttpHandle session(WinHttpOpen(L"Brindleway updater", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session.get()) return Err{winhttp_error(GetLastError())};
  const int step_ms = static_cast<int>(step.count());
  WinHttpSetTimeouts(session.get(), step_ms, step_ms, step_ms, step_ms);
  DWORD no_redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &no_redirects,
                   sizeof no_redirects);
  WinHttpHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection.get()) return Err{winhttp_error(GetLastError())};
  WinHttpHandle request(WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           WINHTTP_FLAG_SECURE));
  if (!request.get()) return Err{winhttp_error(GetLastError())};
  DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
  if (!WinHttpSendRequest(
          request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
          headers.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    return Err{winhttp_error(GetLastError())};
  }
  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  std::optional<std::uint64_t> length;
  wchar_t length_text[32] = {};
  DWORD length_size = sizeof length_text;
  if (WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                          length_text, &length_size, WINHTTP_NO_HEADER_INDEX)) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(length_text, &end, 10);
    if (end != length_text) length = value;
  }
  auto read_body = on_head(status, length);
  if (!read_body) return read_body.err();
  if (!*read_body) return {};

  std::vector<char> buffer(1 << 16);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) return Err{"the transfer took too long"};
    DWORD got = 0;
    if (!WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
      return Err{winhttp_error(GetLastError())};
    }
    if (got == 0) return {};
    if (auto taken = on_piece(buffer.data(), got); !taken) return taken.err();
  }
}

// A download ends when one step waits longer than a minute, or the whole takes longer than an
// hour.
constexpr std::chrono::milliseconds kDownloadStep{60000};
constexpr auto kDownloadLimit = std::chrono::hours(1);

bool is_success(DWORD installer_code) {
  // 3010 and 1641: installed, and Windows asks for (or started) a restart.
  return installer_code == 0 || installer_code == 3010 || installer_code == 1641;
}

// The helper's words: the flag, the inherited handle of the program's process, the package (""
// for a restart), the Base64 of its signature's text ("" for a restart), then the program's own
// arguments.
constexpr std::size_t kHelperFixedWords = 5;

Result<void> start_process(const fs::path& program, const std::vector<std::wstring>& words,
                           HANDLE inherited = nullptr) {
  std::wstring line = shell::win32::command_line(words);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // Only the one handle is inherited, where the system can say so.
  std::vector<char> attributes;
  DWORD flags = 0;
  if (inherited) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (size && InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                                    sizeof inherited, nullptr, nullptr)) {
        startup.lpAttributeList = list;
        flags = EXTENDED_STARTUPINFO_PRESENT;
      } else {
        DeleteProcThreadAttributeList(list);
      }
    }
  }
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, inherited ? TRUE : FALSE,
                     flags, nullptr, nullptr, &startup.StartupInfo, &info);
  const DWORD error = GetLastError();
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!started) return Err{text::error_text("cannot start " + program.string(), error)};
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return {};
}

// Starts `helper` to wait for this process, then install `package` (when there is one, with its
// signature's text) and start this program again with `args` (the first, the program's own name,
// left out).
Result<void> start_helper(const fs::path& helper, const std::optional<fs::path>& package,
                          const std::string& signature, const std::vector<std::string>& args) {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return Err{text::last_error_text("cannot prepare the update's helper")};
  }
  std::vector<std::wstring> words{helper.wstring(), text::widen(kAfterExitFlag),
                                  std::to_wstring(reinterpret_cast<std::uintptr_t>(self)),
                                  package ? package->wstring() : L"",
                                  package ? text::widen(encode_base64(signature)) : L""};
  for (std::size_t i = 1; i < args.size(); ++i) words.push_back(text::widen(args[i]));
  auto started = start_process(helper, words, self);
  CloseHandle(self);
  return started;
}

// The process id of this process's parent, from the system's process list.
std::optional<DWORD> parent_process_id() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::optional<DWORD> parent;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

// The program that started this helper: the handle named by `word` must be a handle of the
// parent's process that this process inherited. Gives the handle and the program's path.
Result<std::pair<HANDLE, fs::path>> program_of(const std::string& word) {
  if (word.empty() || word.size() > 20 ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    return Err{"no handle of the program's process"};
  }
  HANDLE process = reinterpret_cast<HANDLE>(
      static_cast<std::uintptr_t>(std::strtoull(word.c_str(), nullptr, 10)));
  const DWORD id = GetProcessId(process);
  const auto parent = parent_process_id();
  if (id == 0 || !parent || id != *parent) return Err{"no handle of the program's process"};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!QueryFullProcessImageNameW(process, 0, path, &size))
    return Err{text::last_error_text("cannot find the program's executable")};
  return std::pair<HANDLE, fs::path>(process, fs::path(std::wstring(path, size)));
}

// Runs the installer on the held package and waits for it; gives its exit code and logs how it
// went.
DWORD run_installer(const win32::StagedPackage& package, const fs::path& installer_log,
                    log::Logger& logger) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const fs::path msiexec = fs::path(system) / "msiexec.exe";
  std::wstring line =
      shell::win32::command_line({msiexec.wstring(), L"/i", package.path().wstring(), L"/passive",
                                  L"/l*v", installer_log.wstring()});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(msiexec.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    const DWORD error = GetLastError();
    logger.write("ERROR", text::error_text("The update's installer could not be started", error));
    return error ? error : 1;
  }
  CloseHandle(info.hThread);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  if (code == 0) {
    logger.write("INFO", "The update was installed");
  } else if (is_success(code)) {
    // Files still in use are replaced at the restart: not a plain success.
    logger.write("WARN",
                 "The update was installed, and Windows finishes it when the computer "
                 "restarts (installer exit code " +
                     std::to_string(code) + ")");
  } else {
    logger.write("ERROR", "The update's installer failed with exit code " + std::to_string(code) +
                              " (its log: " + installer_log.string() + ")");
  }
  return code;
}

}  // namespace

namespace platform {

// Through WinHTTP's synchronous calls, each step within the time-out and the whole within it too
// (checked between the reads of the body).
Result<Reply> fetch_release(const UpdaterSettings& settings, const std::string& url,
                            std::chrono::milliseconds timeout) {
  if (settings.ca_file) return Err{"the Windows HTTP client takes no certificate file of its own"};
  const std::string too_long =
      "the release JSON is longer than " + std::to_string(kMaxManifestBytes) + " bytes";
  Reply reply;
  auto done = https_get(
      url, L"Accept: application/json\r\n", timeout, std::chrono::steady_clock::now() + timeout,
      [&](DWORD status, std::optional<std::uint64_t> length) -> Result<bool> {
        reply.status = static_cast<long>(status);
        if (length && *length > kMaxManifestBytes) return Err{ErrCode::TooLong, too_long};
        return status >= 200 && status <= 299;
      },
      [&](const char* data, DWORD size) -> Result<void> {
        if (reply.body.size() + size > kMaxManifestBytes) return Err{ErrCode::TooLong, too_long};
        reply.body.append(data, size);
        return {};
      });
  if (!done)
    return Err{done.code(), "error sending request for url (" + url + "): " + done.error()};
  return reply;
}

Result<fs::path> new_package_file(const fs::path&) {
  auto folder = win32::update_staging_folder();
  if (!folder) return Err{folder.error()};
  remove_leftovers(*folder);
  return new_file(*folder, L"brindleway-update", L".msi");
}

Result<void> download_package(const UpdaterSettings& settings, const std::string& url,
                              std::uint64_t max_bytes, const fs::path& file,
                              const std::function<void(const DownloadProgress&)>& progress) {
  if (settings.ca_file) return Err{"the Windows HTTP client takes no certificate file of its own"};
  FileHandle out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.get() == INVALID_HANDLE_VALUE)
    return Err{ErrCode::WriteFailed, text::last_error_text("cannot write the update")};
  const std::string too_long = "the update download failed: the package is longer than " +
                               std::to_string(max_bytes) + " bytes";
  std::uint64_t received = 0;
  auto done = https_get(
      url, L"", kDownloadStep, std::chrono::steady_clock::now() + kDownloadLimit,
      [&](DWORD status, std::optional<std::uint64_t> length) -> Result<bool> {
        if (status < 200 || status > 299) {
          return Err{ErrCode::Refused,
                     "the update download failed with status " + std::to_string(status)};
        }
        if (length && *length > max_bytes) return Err{ErrCode::TooLong, too_long};
        if (progress) progress({DownloadProgress::Kind::Started, length, 0});
        return true;
      },
      [&](const char* data, DWORD size) -> Result<void> {
        if (received + size > max_bytes) return Err{ErrCode::TooLong, too_long};
        DWORD written = 0;
        if (!WriteFile(out.get(), data, size, &written, nullptr) || written != size) {
          return Err{ErrCode::WriteFailed, text::last_error_text("cannot write the update")};
        }
        received += size;
        if (progress) progress({DownloadProgress::Kind::Progress, std::nullopt, size});
        return {};
      });
  // The answers' own failures say what failed; the transfer's are named as the download's.
  if (!done && done.code() != ErrCode::Failed) return done.err();
  if (!done) return Err{"the update download failed: " + done.error()};
  if (!FlushFileBuffers(out.get()))
    return Err{ErrCode::WriteFailed, text::last_error_text("cannot write the update")};
  return {};
}

Result<Installed> install_package(const UpdaterSettings& settings, const fs::path& package,
                                  const fs::path& executable, const std::string& signature) {
  auto folder = win32::update_staging_folder();
  if (!folder) return Err{folder.error()};
  // The helper runs from a copy, so the installer can replace the program's own file.
  auto helper = new_file(*folder, L"brindleway-update-helper", L".exe");
  if (!helper) return Err{helper.error()};
  if (!CopyFileW(executable.c_str(), helper->c_str(), FALSE)) {
    return Err{text::last_error_text("cannot prepare the update's installer")};
  }
  auto started = start_helper(*helper, package, signature, settings.restart_args);
  if (!started) return Err{started.error()};
  return Installed::InstallerStarted;
}

}  // namespace platform

bool folder_writable(const fs::path& folder) { return ::_waccess(folder.c_str(), 2) == 0; }

// The program ends once the helper is started; the helper starts it again when this process has
// ended and the single instance is free.
Result<void> restart_process(const std::vector<std::string>& args) {
  auto exe = current_executable();
  if (!exe) return Err{exe.error()};
  auto started = start_helper(*exe, std::nullopt, "", args);
  if (!started) return Err{"cannot restart: " + started.error()};
  return {};
}

std::optional<int> run_after_exit_helper(const std::vector<std::string>& args,
                                         const HelperSettings& settings) {
  if (args.size() < 2 || args[1] != kAfterExitFlag) return std::nullopt;
  auto logger = log::Logger::create(settings.log_dir);
  // Whatever the words say, the helper takes only what it can check: a refusal is logged and
  // nothing is installed, removed or started.
  auto refuse = [&](const std::string& why) {
    logger->write("ERROR", "The update's helper refused to run: " + why);
    return kHelperRefused;
  };
  if (args.size() < kHelperFixedWords) return refuse("its arguments are incomplete");
  auto program = program_of(args[2]);
  if (!program) return refuse(program.error());
  const HANDLE process = program->first;

  std::optional<win32::StagedPackage> package;
  if (!args[3].empty()) {
    auto staging = win32::update_staging_folder();
    if (!staging) return refuse(staging.error());
    auto held = win32::StagedPackage::open(*staging, fs::path(text::widen(args[3])));
    if (!held) return refuse(held.error());
    auto signature = decode_base64(args[4]);
    if (!signature) return refuse("the package's signature is not Base64");
    // Checked through the held file, which nobody can change until the installer has run.
    if (auto verified = held->verify(settings.public_key, *signature); !verified) {
      held->remove();
      return refuse("the package does not verify: " + verified.error() +
                    "; the package was deleted");
    }
    package.emplace(std::move(*held));
  }

  // A program that has not ended by then still holds its files and the single instance: nothing
  // is installed and nothing started (the package stays for the next update to clear away).
  const DWORD waited =
      WaitForSingleObject(process, static_cast<DWORD>(settings.program_wait.count()));
  const DWORD wait_error = GetLastError();
  CloseHandle(process);
  if (waited != WAIT_OBJECT_0) {
    const std::string why = waited == WAIT_TIMEOUT
                                ? "the program did not end within " +
                                      std::to_string((settings.program_wait.count() + 999) / 1000) +
                                      " s"
                                : text::error_text("the wait for the program failed", wait_error);
    logger->write("ERROR",
                  "The update's helper stopped: " + why + "; nothing was installed or started");
    return kHelperProgramStillRuns;
  }

  int code = 0;
  if (package) {
    fs::path installer_log = settings.log_dir ? *settings.log_dir / kInstallerLogName
                                              : fs::path(package->path()) += L".log";
    code = static_cast<int>(run_installer(*package, installer_log, *logger));
    package->remove();
  }

  // The new version after an install, the old one after a failure, the same after a restart.
  std::vector<std::wstring> words{program->second.wstring()};
  for (std::size_t i = kHelperFixedWords; i < args.size(); ++i)
    words.push_back(text::widen(args[i]));
  if (auto started = start_process(program->second, words); !started) {
    logger->write("ERROR", started.error());
    return code != 0 ? code : 1;
  }
  return code;
}

}  // namespace bw::updater
