// The Windows updater end to end under wine, beside a local HTTPS server (`openssl s_server`, run
// by src/net/tls_server_for_wine.sh) whose certificate this test trusts for the run: the release
// JSON read, the package downloaded, verified and installed passively by msiexec, and the new
// version started; and the attacks that must install nothing.
//
// The Windows build has no pages to ask for an update, so a probe process stands in for the
// program's command: this executable started with --bw-update-probe runs the updater for the
// installed brindleway.exe and ends, as the program does once the installer is started.
#include "msi_test_support.h"
// After windows.h, which they need.
#include <psapi.h>
#include <wincrypt.h>

#include <cstdlib>

#include "shell/headless/testing/test_app.h"
#include "updater/testing/minisign_keys.h"
#include "updater/update_helper_win32.h"
#include "updater/updater.h"

namespace bw::shell::win32 {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::eventually;
using namespace testing;  // the installer's helpers
using updater::encode_base64;
using updater::Installed;
using updater::kAfterExitFlag;
using updater::kHelperRefused;
using updater::kInstallerLogName;
using updater::kUpdatePlatform;
using updater::Updater;
using updater::UpdaterSettings;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The server's origin by name, which wine's TLS checks against the certificate (never an address).
std::string origin() {
  std::string o = env("BW_TLS_ORIGIN");
  const std::string address = "127.0.0.1";
  if (auto at = o.find(address); at != std::string::npos)
    o.replace(at, address.size(), "localhost");
  return o;
}

// Serves `body` at /<name> with this status line and headers.
void serve(const std::string& name, const std::string& body,
           const std::string& head = "HTTP/1.1 200 OK\r\n") {
  const fs::path file = build_file(env("BW_TLS_DIR").c_str()) / text::widen(name);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      << head << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n"
      << body;
}

// The server's certificate in the user's trusted roots for the run (and out again after). The
// store is closed after each change, which is when wine writes it for other processes to see.
class TrustedServer {
 public:
  TrustedServer() {
    const std::string pem = read(build_file(env("BW_TLS_CERT").c_str()));
    DWORD size = 0;
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                         nullptr);
    der_.resize(size);
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der_.data(), &size, nullptr,
                         nullptr);
    HCERTSTORE store = open();
    if (!store) return;
    trusted_ = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der_.data(), size,
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    CertCloseStore(store, 0);
  }
  ~TrustedServer() {
    HCERTSTORE store = open();
    if (!store) return;
    PCCERT_CONTEXT ours = CertCreateCertificateContext(X509_ASN_ENCODING, der_.data(),
                                                       static_cast<DWORD>(der_.size()));
    if (ours) {
      if (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                            CERT_FIND_EXISTING, ours, nullptr)) {
        CertDeleteCertificateFromStore(found);
      }
      CertFreeCertificateContext(ours);
    }
    CertCloseStore(store, 0);
  }
  bool trusted() const { return trusted_; }

 private:
  static HCERTSTORE open() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  }
  std::vector<BYTE> der_;
  bool trusted_ = false;
};

Json manifest(const std::string& version, const std::string& url, const std::string& signature,
              std::optional<std::uint64_t> size = std::nullopt) {
  Json entry = {{"url", url}, {"signature", encode_base64(signature)}};
  if (size) entry["size"] = *size;
  return {{"version", version},
          {"notes", "Faster overlays"},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms", {{kUpdatePlatform, entry}}}};
}

// An application with the updater's commands, as the program installs them.
Builder with_the_updater() {
  Builder builder;
  builder.plugin(updater::updater_plugin());
  return builder;
}

fs::path staging_folder() { return fs::temp_directory_path() / "brindleway-update"; }

// The key the test packages' program was built with (packaging/windows/CMakeLists.txt).
updater::testing::MinisignKey built_in_key() {
  return updater::testing::MinisignKey("brindleway windows update tests!", "bw-tests");
}

std::size_t helpers_waiting() {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(staging_folder(), ec)) {
    n += entry.path().extension() == ".exe";
  }
  return n;
}

// The probe: checks the endpoint and installs what it offers, for the executable it is given.
// The helper starts the process that started it again, here this executable, which then starts
// the installed program as the helper would start the program itself.
int run_probe(const std::vector<std::string>& args) {
  // --bw-update-probe <endpoint> <public key> <executable> <log folder>
  UpdaterSettings settings;
  settings.endpoints = {args[2]};
  settings.pubkey = args[3];
  settings.log_dir = fs::path(text::widen(args[5]));
  settings.restart_args = {args[0], "--bw-start", args[4], "--hidden"};
  Updater updater(settings, *parse_version("1.6.0"), fs::path(text::widen(args[4])));
  auto found = updater.check(std::chrono::seconds(20));
  if (!found || !*found) {
    std::fprintf(stderr, "no update offered: %s\n", found ? "none" : found.error().c_str());
    return 2;
  }
  auto installed = updater.download_and_install(**found, {});
  if (!installed) {
    std::fprintf(stderr, "not installed: %s\n", installed.error().c_str());
    return 3;
  }
  return *installed == Installed::InstallerStarted ? 0 : 4;
}

// The process of this image path that shows a window titled "Brindleway", if any.
DWORD running_program(const fs::path& image) {
  struct Search {
    const fs::path* image;
    DWORD pid = 0;
  } search{&image};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (std::wstring(title) != L"Brindleway") return TRUE;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) return TRUE;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const bool named = QueryFullProcessImageNameW(process, 0, path, &size);
        CloseHandle(process);
        if (named && _wcsicmp(path, s->image->c_str()) == 0) {
          s->pid = pid;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.pid;
}

class WindowsUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(origin().empty()) << "BW_TLS_ORIGIN names the test's server";
    ASSERT_TRUE(trust_.trusted()) << "the server's certificate could not be trusted";
    ASSERT_TRUE(installed_products().empty()) << "Brindleway is installed in this wine prefix";
    package_ = read(build_file(BW_TEST_MSI_1_6_1));
    ASSERT_FALSE(package_.empty());
    serve("brindleway-1.6.1-x64.msi", package_);
  }

  // Whatever a failed case left installed goes, so the next case starts from nothing.
  void TearDown() override {
    for (const auto& product : installed_products()) (void)msiexec({L"/x", product, L"/qn"});
  }

  std::string package_url() const { return origin() + "/brindleway-1.6.1-x64.msi"; }

  TrustedServer trust_;
  updater::testing::MinisignKey key_ = built_in_key();
  std::string package_;
};

TEST(WindowsUpdateKey, TheTestProgramCarriesTheTestsKey) {
  EXPECT_EQ(built_in_key().public_key_setting(), BW_TEST_UPDATE_PUBKEY);
}

// The last line of `log` that holds `text`, or "".
std::string last_line_with(const std::string& log, const std::string& text) {
  const auto at = log.rfind(text);
  if (at == std::string::npos) return "";
  const auto start = log.rfind('\n', at);
  const auto start_at = start == std::string::npos ? 0 : start + 1;
  return log.substr(start_at, log.find('\n', at) - start_at);
}

// This process's own handle, inheritable, as the updater hands it to its helper.
class InheritedSelf {
 public:
  InheritedSelf() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &handle_,
                    SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0);
  }
  ~InheritedSelf() { CloseHandle(handle_); }
  std::wstring word() const { return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle_)); }

 private:
  HANDLE handle_ = nullptr;
};

// The update helper given words that the updater never gives: it refuses at once, and installs,
// removes, truncates and starts nothing.
TEST(WindowsUpdateHelper, RefusesPackagesAndProgramsItCannotCheck) {
  ASSERT_TRUE(installed_products().empty()) << "Brindleway is installed in this wine prefix";
  const std::string package = read(build_file(BW_TEST_MSI_1_6_1));
  ASSERT_FALSE(package.empty());
  const auto key = built_in_key();
  updater::testing::MinisignKey stranger;
  const std::string good = encode_base64(key.sign(package));

  // The player's files, outside the staging folder.
  const fs::path player = fs::temp_directory_path() / "bw-helper-player";
  fs::remove_all(player);
  fs::create_directories(player);
  const fs::path outside = player / "brindleway-update-1.msi";
  std::ofstream(outside, std::ios::binary) << package;
  const fs::path notes = player / "notes.txt";
  std::ofstream(notes) << "the player's notes";
  const fs::path marker = player / "started";
  fs::create_directories(staging_folder());
  const fs::path inside = staging_folder() / "brindleway-update-helper-test.msi";
  const fs::path misnamed = staging_folder() / "notes.msi";

  InheritedSelf self;
  const std::wstring self_exe = executable_path();
  struct Case {
    const char* what;
    std::vector<std::wstring> words;  // after the flag
    const fs::path* staged;           // a copy of the package put there first, or none
    bool deleted = false;             // the staged copy does not verify and is deleted
  };
  const std::wstring mark = marker.wstring();
  const Case cases[] = {
      {"a package outside the staging folder",
       {self.word(), outside.wstring(), text::widen(good), L"--bw-mark", mark},
       nullptr},
      {"a path that climbs out of the staging folder",
       {self.word(),
        (staging_folder() / ".." / "bw-helper-player" / "brindleway-update-1.msi").wstring(),
        text::widen(good), L"--bw-mark", mark},
       nullptr},
      {"a file of the staging folder that is not a package",
       {self.word(), misnamed.wstring(), text::widen(good), L"--bw-mark", mark},
       &misnamed},
      {"a package signed by another key",
       {self.word(), inside.wstring(), text::widen(encode_base64(stranger.sign(package))),
        L"--bw-mark", mark},
       &inside,
       true},
      {"a package without a signature",
       {self.word(), inside.wstring(), L"", L"--bw-mark", mark},
       &inside,
       true},
      {"a handle that is not the parent's", {L"4", L"", L"", L"--bw-mark", mark}, nullptr},
      {"the words of the old helper: a process id, a program, a package and an installer log",
       {std::to_wstring(GetCurrentProcessId()), self_exe, outside.wstring(), notes.wstring(),
        player.wstring(), L"--bw-mark", mark},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.staged) std::ofstream(*c.staged, std::ios::binary) << package;
    std::vector<std::wstring> words{text::widen(kAfterExitFlag)};
    words.insert(words.end(), c.words.begin(), c.words.end());
    Child helper(build_file(BW_TEST_KEY_PROGRAM), words);
    ASSERT_TRUE(helper.started());
    const auto code = helper.wait(std::chrono::seconds(30));
    ASSERT_TRUE(code.has_value()) << "the helper did not end";
    EXPECT_EQ(*code, static_cast<DWORD>(kHelperRefused));
    EXPECT_EQ(read(outside), package);
    EXPECT_EQ(read(notes), "the player's notes");
    EXPECT_FALSE(fs::exists(marker)) << "the helper started a program";
    EXPECT_TRUE(installed_products().empty());
    const std::string log = read(log_file());
    EXPECT_NE(log.find("The update's helper refused to run"), std::string::npos);
    // Only a package that does not verify is deleted, and the line says so.
    if (c.staged) {
      EXPECT_EQ(fs::exists(*c.staged), !c.deleted);
    }
    const std::string line = last_line_with(log, "The update's helper refused to run");
    EXPECT_EQ(line.find("; the package was deleted") != std::string::npos, c.deleted) << line;
    std::error_code ignored;
    if (c.staged) fs::remove(*c.staged, ignored);
  }
  fs::remove_all(player);
}

// A program that does not end within the helper's wait (20 s in the tests' program): the helper
// says so and installs nothing and starts nothing, its package verified and all.
TEST(WindowsUpdateHelper, InstallsAndStartsNothingWhileTheProgramStillRuns) {
  ASSERT_TRUE(installed_products().empty()) << "Brindleway is installed in this wine prefix";
  const std::string package = read(build_file(BW_TEST_MSI_1_6_1));
  ASSERT_FALSE(package.empty());
  fs::create_directories(staging_folder());
  const fs::path staged = staging_folder() / "brindleway-update-still-running.msi";
  std::ofstream(staged, std::ios::binary) << package;
  const fs::path marker = fs::temp_directory_path() / "bw-helper-still-running-started";
  fs::remove(marker);

  InheritedSelf self;  // this test is the program, and it does not end
  const auto asked = std::chrono::steady_clock::now();
  Child helper(
      build_file(BW_TEST_KEY_PROGRAM),
      {text::widen(kAfterExitFlag), self.word(), staged.wstring(),
       text::widen(encode_base64(built_in_key().sign(package))), L"--bw-mark", marker.wstring()});
  ASSERT_TRUE(helper.started());
  const auto code = helper.wait(std::chrono::minutes(2));
  ASSERT_TRUE(code.has_value()) << "the helper did not end";
  EXPECT_EQ(*code, static_cast<DWORD>(updater::kHelperProgramStillRuns));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(19))
      << "the helper did not wait for the program";
  EXPECT_NE(read(log_file())
                .find("The update's helper stopped: the program did not end within "
                      "20 s; nothing was installed or started"),
            std::string::npos);
  EXPECT_TRUE(installed_products().empty()) << "the helper installed while the program ran";
  EXPECT_FALSE(fs::exists(marker)) << "the helper started a second copy of the program";
  std::error_code ignored;
  fs::remove(staged, ignored);
}

// While the helper holds a package, nobody can write, rename or delete it; the checked bytes are
// the ones the installer gets.
TEST(WindowsUpdateHelper, HeldPackageCannotBeSwapped) {
  const auto staging = updater::win32::update_staging_folder();
  ASSERT_TRUE(staging) << staging.error();
  const fs::path file = *staging / "brindleway-update-held.msi";
  const std::string package = "a package of a few bytes";
  std::ofstream(file, std::ios::binary) << package;
  const auto key = built_in_key();
  {
    auto held = updater::win32::StagedPackage::open(*staging, file);
    ASSERT_TRUE(held) << held.error();
    EXPECT_TRUE(held->verify(key.public_key_setting(), key.sign(package)));
    EXPECT_FALSE(held->verify(key.public_key_setting(), key.sign("another package")));

    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the held package could be opened for writing";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(MoveFileW(file.c_str(), (*staging / "moved.msi").c_str()));
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    // The folder is held without delete sharing too, which keeps Windows from renaming it; wine
    // renames it all the same (measured), so that part is proven on Windows only.
    held->remove();
    EXPECT_FALSE(fs::exists(file)) << "the package stayed after its install";
  }
  // Another file under the package's name is not removed by a hold that let go of its own.
  std::ofstream(file, std::ios::binary) << package;
  {
    auto held = updater::win32::StagedPackage::open(*staging, file);
    ASSERT_TRUE(held) << held.error();
  }
  EXPECT_TRUE(fs::exists(file)) << "letting go of a package removed it";
  fs::remove(file);
}

// The process's working set now and at its peak so far.
std::pair<std::size_t, std::size_t> working_set() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {0, 0};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

// A held package near the download's ceiling is verified as it is read: the helper's memory grows
// by a small part of it, not by the package.
TEST(WindowsUpdateHelper, VerifiesALargeHeldPackageInBoundedMemory) {
  const auto staging = updater::win32::update_staging_folder();
  ASSERT_TRUE(staging) << staging.error();
  const fs::path file = *staging / "brindleway-update-large.msi";
  constexpr std::size_t kBlocks = 192;  // MiB
  updater::testing::MinisignKey::Digest digest{};
  {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, digest.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < kBlocks; ++i) {
      std::fill(block.begin(), block.end(), static_cast<char>(i * 7 + 1));
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                block.size());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    crypto_generichash_final(&state, digest.data(), digest.size());
    ASSERT_TRUE(out.good()) << "cannot write " << file;
  }
  const auto key = built_in_key();
  {
    auto held = updater::win32::StagedPackage::open(*staging, file);
    ASSERT_TRUE(held) << held.error();
    const auto before = working_set();
    ASSERT_GT(before.first, 0u) << "no working set to measure";
    auto verified = held->verify(key.public_key_setting(), key.sign_digest(digest));
    EXPECT_TRUE(verified) << verified.error();
    const auto after = working_set();
    EXPECT_LT(after.second, std::max(before.second, before.first + (16u << 20)))
        << "the verification took " << (after.second - before.first) / (1 << 20)
        << " MiB for a package of " << kBlocks << " MiB";
    digest[0] ^= 1;
    EXPECT_FALSE(held->verify(key.public_key_setting(), key.sign_digest(digest)));
  }
  fs::remove(file);
}

TEST_F(WindowsUpdate, InstallsTheVerifiedPackagePassivelyAndStartsTheNewVersion) {
  auto code = msiexec({L"/i", build_file(BW_TEST_MSI_1_6_0).wstring(), L"/passive"});
  ASSERT_EQ(code, 0u);
  const fs::path program = install_dir() / "brindleway.exe";
  serve("updates/latest.json",
        manifest("1.6.1", package_url(), key_.sign(package_), package_.size()).dump());

  Child probe(own_folder() / "win32_update_test.exe",
              {L"--bw-update-probe", text::widen(origin() + "/updates/latest.json"),
               text::widen(key_.public_key_setting()), program.wstring(),
               log_file().parent_path().wstring()});
  ASSERT_TRUE(probe.started());
  const auto probe_code = probe.wait(std::chrono::minutes(2));
  ASSERT_TRUE(probe_code.has_value()) << "the probe did not end";
  ASSERT_EQ(*probe_code, 0u) << "the update did not reach its installer";

  // The helper waits for the probe, installs 1.6.1 passively and starts the installed program.
  DWORD started = 0;
  EXPECT_TRUE(eventually([&] { return (started = running_program(program)) != 0; },
                         std::chrono::minutes(3)))
      << "the program did not start after the install";
  auto products = installed_products();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(product_info(products[0], INSTALLPROPERTY_VERSIONSTRING), "1.6.1");
  EXPECT_NE(read(log_file()).find("The update was installed"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(log_file().parent_path() / kInstallerLogName));

  if (started) {
    PostMessageW(window_of(started, L"Brindleway"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(eventually([&] { return running_program(program) == 0; }));
  }
  EXPECT_EQ(msiexec({L"/x", products[0], L"/passive"}), 0u);
}

// A release JSON or a package longer than it may be fails as too long, whether the reply states its
// length (refused at the head) or not (cut off as it is read), and nothing is installed.
TEST_F(WindowsUpdate, ALongReleaseOrPackageFailsAsTooLong) {
  // Each body runs well past its bound: the test server keeps the connection open after a reply
  // of no stated length, and wine's WinHTTP waits for a read's whole buffer, so a body only a few
  // bytes over would be waited on, never read past the bound.
  const std::string long_release(updater::kMaxManifestBytes + (256 << 10), ' ');
  const std::uint64_t stated = package_.size() / 2;
  struct Case {
    const char* what;
    std::string file;
    std::string reply;  // the whole reply, head and body
    bool release;       // the release JSON is too long, else the package
    std::string error;
  };
  const std::string close = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  const std::string sized = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: ";
  const Case cases[] = {
      {"a release JSON of stated length", "long/stated.json",
       sized + std::to_string(long_release.size()) + "\r\n\r\n" + long_release, true,
       "the release JSON is longer than 1048576 bytes"},
      {"a release JSON of no stated length", "long/unstated.json", close + long_release, true,
       "the release JSON is longer than 1048576 bytes"},
      {"a package of stated length", "long/stated.msi",
       sized + std::to_string(package_.size()) + "\r\n\r\n" + package_, false,
       "the package is longer than " + std::to_string(stated) + " bytes"},
      {"a package of no stated length", "long/unstated.msi", close + package_, false,
       "the package is longer than " + std::to_string(stated) + " bytes"},
  };
  const fs::path executable = fs::temp_directory_path() / "bw-too-long" / "brindleway.exe";
  fs::create_directories(executable.parent_path());
  std::ofstream(executable, std::ios::binary) << "old executable";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = build_file(env("BW_TLS_DIR").c_str()) / text::widen(c.file);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << c.reply;
    const std::string url = origin() + "/" + c.file;
    UpdaterSettings settings;
    settings.pubkey = key_.public_key_setting();
    if (c.release) {
      settings.endpoints = {url};
      auto found =
          Updater(settings, *parse_version("1.6.0"), executable).check(std::chrono::seconds(20));
      ASSERT_FALSE(found.ok());
      EXPECT_EQ(found.code(), ErrCode::TooLong) << found.error();
      EXPECT_NE(found.error().find(c.error), std::string::npos) << found.error();
      continue;
    }
    auto release = *updater::parse_manifest(manifest("1.6.1", url, key_.sign(package_), stated));
    auto installed =
        Updater(settings, *parse_version("1.6.0"), executable).download_and_install(release, {});
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.code(), ErrCode::TooLong) << installed.error();
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
  }
  EXPECT_EQ(read(executable), "old executable");
  EXPECT_TRUE(installed_products().empty());
  EXPECT_EQ(helpers_waiting(), 0u);
  fs::remove_all(executable.parent_path());
}

// Through the updater's commands, as a page calls them: each attack ends in an error text (or no
// offer) and nothing is installed or started.
TEST_F(WindowsUpdate, AttacksInstallNothingAndSayWhy) {
  updater::testing::MinisignKey stranger;
  serve("altered.msi", package_ + "!");
  serve("moved.msi", "", "HTTP/1.1 302 Found\r\nLocation: " + package_url() + "\r\n");
  const std::string signature = key_.sign(package_);
  Json unsigned_release = manifest("1.6.1", package_url(), signature);
  unsigned_release["platforms"][kUpdatePlatform].erase("signature");
  struct Case {
    const char* what;
    std::optional<Json> release;  // nothing: the endpoint answers with `head` alone
    std::string head;
    std::optional<std::string> check_error;  // else the check offers 1.6.1, or nothing
    bool offered;
    std::string install_error;
  };
  const Case cases[] = {
      {"unsigned", unsigned_release, "", std::nullopt, true, "`signature` field was not set"},
      {"altered", manifest("1.6.1", origin() + "/altered.msi", signature), "", std::nullopt, true,
       "does not match"},
      {"wrong key", manifest("1.6.1", package_url(), stranger.sign(package_)), "", std::nullopt,
       true, "another key"},
      {"plain http package", manifest("1.6.1", "http://localhost:1/p.msi", signature), "",
       std::nullopt, true, "only downloads https"},
      {"package redirected", manifest("1.6.1", origin() + "/moved.msi", signature), "",
       std::nullopt, true, "status 302"},
      {"release JSON redirected", std::nullopt,
       "HTTP/1.1 302 Found\r\nLocation: https://localhost:1/updates/latest.json\r\n",
       "Could not fetch a valid release JSON from the remote", false, ""},
      {"downgrade", manifest("1.5.0", package_url(), signature), "", std::nullopt, false, ""},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "updates/attack-" + std::to_string(round++) + ".json";
    if (c.release) {
      serve(name, c.release->dump());
    } else {
      serve(name, "", c.head);
    }
    AppContext context = shell::testing::one_window_context();
    context.permissions = std::make_shared<shell::testing::AllowAll>();
    context.package_info.version = *parse_version("1.6.0");
    context.config.plugins = {
        {"updater",
         {{"endpoints", {origin() + "/" + name}}, {"pubkey", key_.public_key_setting()}}}};
    shell::testing::HeadlessApp app(with_the_updater(), std::move(context));
    const auto check = app.call("plugin:updater|check", {{"timeout", 20000}});
    if (c.check_error) {
      ASSERT_FALSE(check.ok);
      EXPECT_EQ(check.value(), *c.check_error);
      continue;
    }
    ASSERT_TRUE(check.ok) << check.text;
    if (!c.offered) {
      EXPECT_TRUE(check.value().is_null()) << check.text;
      continue;
    }
    ASSERT_EQ(check.value().value("version", ""), "1.6.1") << check.text;
    const auto install = app.call("plugin:updater|download_and_install", {{"version", "1.6.1"}});
    ASSERT_FALSE(install.ok);
    EXPECT_NE(install.value().get<std::string>().find(c.install_error), std::string::npos)
        << install.text;
  }
  // A plain http endpoint is never asked.
  AppContext context = shell::testing::one_window_context();
  context.permissions = std::make_shared<shell::testing::AllowAll>();
  context.config.plugins = {
      {"updater",
       {{"endpoints", {"http://localhost:1/updates/latest.json"}}, {"pubkey", "unused"}}}};
  shell::testing::HeadlessApp app(with_the_updater(), std::move(context));
  const auto check = app.call("plugin:updater|check", {{"timeout", 20000}});
  EXPECT_FALSE(check.ok);
  EXPECT_NE(check.text.find("only fetches https"), std::string::npos) << check.text;

  EXPECT_TRUE(installed_products().empty());
  EXPECT_EQ(helpers_waiting(), 0u);
}

}  // namespace
}  // namespace bw::shell::win32

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() == 6 && args[1] == "--bw-update-probe") return bw::shell::win32::run_probe(args);
  // Started again by the update helper: starts the installed program as the helper would.
  if (args.size() >= 3 && args[1] == "--bw-start") {
    std::vector<std::wstring> words;
    for (std::size_t i = 2; i < args.size(); ++i) words.push_back(bw::text::widen(args[i]));
    std::wstring line = bw::shell::win32::command_line(words);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(words[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
      return 1;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
  }
  // Started by a helper that should have refused: leaves a mark.
  if (args.size() == 3 && args[1] == "--bw-mark") {
    std::ofstream(args[2]) << "started";
    return 0;
  }
  // A helper started from this executable means an attack got as far as the installer.
  if (args.size() > 1 && args[1] == bw::updater::kAfterExitFlag) return 99;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
