/*
 * Drives the updater against local HTTPS servers, with a temporary folder standing in for the
 * install and a small text file for the running executable. The fixture builds release manifests
 * signed with its own key and updaters that believe they are version 1.6.0. The check tests look
 * at which endpoint answered and how failures are told apart. The install tests compare the
 * executable's content afterwards, and some count the files in the folder, to show that a refused
 * package changes nothing and leaves nothing behind. The last tests need no fixture and cover
 * folder permissions, settings and manifest parsing.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "net/test_server.h"
#include "updater/testing/minisign_keys.h"

namespace bw::updater {
namespace {

namespace fs = std::filesystem;
using net::testing::closed_port;
using net::testing::RecordedRequest;
using net::testing::Reply;
using net::testing::TestServer;
using shell::Json;
using shell::parse_version;

// Reads in binary mode, so the content compares byte for byte with the package. A missing file
// reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own folder, executable, signing key and package. The key made here is the
// one updater() is configured with, so a manifest signed by another key must fail verification.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("bw-updater-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    executable_ = dir_ / "brindleway";
    // The temporary stream closes at the end of this statement, so the text is on file before
    // anything reads it.
    std::ofstream(executable_) << "old executable";
    fs::permissions(executable_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A release manifest naming a package at `server`, signed by `signer`.
  Json manifest(const TestServer& server, const std::string& version,
                const testing::MinisignKey& signer) const {
    // States no size, so by default only the updater's own ceiling limits the download. The
    // signature always covers package_, whatever the server goes on to send.
    return {{"version", version},
            {"notes", "Faster overlays"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{kUpdatePlatform,
               {{"url", server.url("/brindleway-" + version)},
                {"signature", encode_base64(signer.sign(package_))}}}}}};
  }

  // The settings name the test server's certificate as the authority, since the system's own set
  // would not vouch for it.
  Updater updater(std::vector<std::string> endpoints,
                  std::uint64_t max_package_bytes = kMaxPackageBytes) const {
    UpdaterSettings settings{std::move(endpoints), key_.public_key_setting(),
                             TestServer::certificate_file()};
    settings.max_package_bytes = max_package_bytes;
    return Updater(settings, *parse_version("1.6.0"), executable_);
  }

  // Counts every entry in the folder: 1 means that only the executable is there and the package
  // file is gone.
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_, executable_;
  testing::MinisignKey key_;
  // 200014 bytes, more than libcurl hands over in one piece (16 KiB by default), so the download
  // arrives in many chunks and the progress sums mean something.
  std::string package_ = std::string(200000, 'n') + "new executable";
};

Reply json_reply(const Json& value) { return {.status = 200, .body = value.dump()}; }

// A refused connection must not end the check while another endpoint is left.
TEST_F(UpdaterTest, FallsBackToTheSecondEndpointWhenTheFirstIsDown) {
  TestServer server;
  // Set after construction because the manifest contains the server's own address.
  server.set_handler(
      [&](const RecordedRequest&) { return json_reply(manifest(server, "1.7.0", key_)); });
  // Nothing listens on this port, so the connection fails at once and does not use up the
  // time-out.
  std::string down = "https://127.0.0.1:" + std::to_string(closed_port()) + "/updates/latest.json";
  auto found = updater({down, server.url("/updates/latest.json")}).check(std::chrono::seconds(5));
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "1.7.0");
  EXPECT_EQ((*found)->notes, "Faster overlays");
}

// A 204 is a valid answer meaning no update, unlike a failure: the check stops there and the
// second endpoint is never asked.
TEST_F(UpdaterTest, NoContentEndsTheCheck) {
  TestServer first([](const RecordedRequest&) { return Reply{.status = 204}; });
  TestServer second;
  auto found = updater({first.url("/u"), second.url("/u")}).check(std::chrono::seconds(5));
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_FALSE(found->has_value());
  EXPECT_TRUE(second.requests().empty());
}

// Covers two kinds of bad reply with status 200, a body that is not JSON and JSON without a
// version. Both have to be passed over for the third endpoint.
TEST_F(UpdaterTest, AnInvalidManifestFallsBackToTheNextEndpoint) {
  TestServer broken(
      [](const RecordedRequest&) { return Reply{.status = 200, .body = "not json"}; });
  TestServer no_version([](const RecordedRequest&) { return json_reply({{"notes", "x"}}); });
  TestServer good;
  good.set_handler(
      [&](const RecordedRequest&) { return json_reply(manifest(good, "2.0.0", key_)); });
  auto found = updater({broken.url("/u"), no_version.url("/u"), good.url("/u")})
                   .check(std::chrono::seconds(5));
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "2.0.0");
}

// When the only endpoint answers 500, the page gets this general text and nothing of the reply's
// body.
TEST_F(UpdaterTest, NoValidManifestAnywhereIsAnError) {
  TestServer failing([](const RecordedRequest&) { return Reply{.status = 500, .body = "down"}; });
  auto found = updater({failing.url("/u")}).check(std::chrono::seconds(5));
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(), "Could not fetch a valid release JSON from the remote");
}

TEST_F(UpdaterTest, OnlyANewerVersionIsOffered) {
  // Older, equal, equal with a leading v, and a pre-release, which ranks below its release:
  // 1.6.0-beta.1 comes before 1.6.0. All are valid manifests, so the check succeeds with nothing
  // to offer.
  for (const char* version : {"1.5.9", "1.6.0", "v1.6.0", "1.6.0-beta.1"}) {
    TestServer server;
    server.set_handler(
        [&](const RecordedRequest&) { return json_reply(manifest(server, version, key_)); });
    auto found = updater({server.url("/u")}).check(std::chrono::seconds(5));
    ASSERT_TRUE(found.ok()) << version << ": " << found.error();
    EXPECT_FALSE(found->has_value()) << version;
  }
}

TEST_F(UpdaterTest, AReleaseJsonOverAMebibyteIsNotRead) {
  // Valid JSON, padded: without a limit the whole of it would be read into memory.
  TestServer server;
  server.set_handler([&](const RecordedRequest&) {
    Json padded = manifest(server, "1.7.0", key_);
    // The notes alone fill the limit, so the rest of the JSON is certain to push the body over it.
    padded["notes"] = std::string(kMaxManifestBytes, ' ');
    return json_reply(padded);
  });
  auto found = updater({server.url("/u")}).check(std::chrono::seconds(5));
  ASSERT_FALSE(found.ok());
  // The code matters as well as the text: fetch_release must report the limit and not the write
  // error that libcurl gives for a stopped transfer.
  EXPECT_EQ(found.code(), ErrCode::TooLong) << found.error();
  EXPECT_NE(found.error().find("longer than 1048576 bytes"), std::string::npos) << found.error();
}

TEST_F(UpdaterTest, AHungHostEndsTheCheckAtTheShortestTimeOut) {
  // A time-out of 0 once meant none at all: the check waited on the host for ever.
  TestServer hung([](const RecordedRequest&) { return Reply{.status = 204, .hold = true}; });
  // Asks for 0 ms, which libcurl would take as no limit at all, so the check ends only if the
  // value is raised on the way.
  auto found = updater({hung.url("/u")}).check(std::chrono::milliseconds(0));
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.code(), ErrCode::Failed) << "a time-out is not a reply too long";
  // The first letter is left out so that both "Timeout" and "timeout" match.
  EXPECT_NE(found.error().find("imeout"), std::string::npos) << found.error();
  // Lets the held request go before the server is destroyed.
  hung.release();
}

// The error has to name https, which a mere failure to connect would not do.
TEST_F(UpdaterTest, PlainHttpIsNeverFetched) {
  auto found = updater({"http://127.0.0.1:1/updates/latest.json"}).check(std::chrono::seconds(1));
  ASSERT_FALSE(found.ok());
  EXPECT_NE(found.error().find("https"), std::string::npos) << found.error();
}

TEST_F(UpdaterTest, InstallsAVerifiedPackageWithProgressAddingUp) {
  TestServer server([&](const RecordedRequest&) { return Reply{.status = 200, .body = package_}; });
  auto release = parse_manifest(manifest(server, "1.7.0", key_));
  ASSERT_TRUE(release.ok());
  // Stays empty unless Started arrives with a length, so the comparison below also proves that the
  // length was passed on.
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0;
  int finished = 0;
  auto installed =
      updater({server.url("/u")}).download_and_install(*release, [&](const DownloadProgress& p) {
        switch (p.kind) {
          case DownloadProgress::Kind::Started:
            announced = p.content_length;
            break;
          case DownloadProgress::Kind::Progress:
            received += p.chunk_length;
            break;
          case DownloadProgress::Kind::Finished:
            ++finished;
            break;
        }
      });
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(*installed, Installed::Replaced);
  // The announced length and the sum of the chunks are both 200014 here. A chunk reported twice or
  // left out would break the second comparison.
  EXPECT_EQ(announced, package_.size());
  EXPECT_EQ(received, package_.size());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(read(executable_), package_);
  // The package file starts without execute permission, so this shows that the install added it.
  auto perms = fs::status(executable_).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(UpdaterTest, APackageLongerThanAllowedIsCutOffAndNotInstalled) {
  // Every package below is validly signed: only its length stands in the way.
  struct Case {
    const char* what;
    std::optional<std::uint64_t> stated;
    std::uint64_t ceiling;
  };
  const std::uint64_t length = package_.size();
  // With a package of 200014 bytes, the effective limit is 200013 in all three cases, one byte too
  // few. In the last, the manifest states 400028 but the ceiling of 200013 still holds.
  const Case cases[] = {
      {"longer than the manifest states", length - 1, kMaxPackageBytes},
      {"no size stated, longer than the ceiling", std::nullopt, length - 1},
      {"a stated size over the ceiling does not raise it", length * 2, length - 1},
  };
  TestServer server([&](const RecordedRequest&) { return Reply{.status = 200, .body = package_}; });
  for (const auto& c : cases) {
    auto release = *parse_manifest(manifest(server, "1.7.0", key_));
    release.size = c.stated;
    // The empty progress function is deliberate input too: the download has to work without a
    // listener.
    auto installed = updater({server.url("/u")}, c.ceiling).download_and_install(release, {});
    ASSERT_FALSE(installed.ok()) << c.what;
    EXPECT_EQ(installed.code(), ErrCode::TooLong) << c.what << ": " << installed.error();
    // The message must name the limit that applied, the smaller of the stated size and the
    // ceiling, or the ceiling alone when no size is stated.
    EXPECT_NE(
        installed.error().find("longer than " +
                               std::to_string(std::min(c.stated.value_or(c.ceiling), c.ceiling))),
        std::string::npos)
        << c.what << ": " << installed.error();
    EXPECT_EQ(read(executable_), "old executable") << c.what;
    EXPECT_EQ(files_in_folder(), 1U) << c.what;
  }
  // Exactly the stated size is installed.
  auto release = *parse_manifest(manifest(server, "1.7.0", key_));
  // Stated size and ceiling both equal the length, which shows that the limit is inclusive.
  release.size = length;
  auto installed = updater({server.url("/u")}, length).download_and_install(release, {});
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read(executable_), package_);
}

// Two ways to fail verification: the right bytes signed with an unknown key, and a known key's
// signature over bytes that were altered afterwards.
TEST_F(UpdaterTest, AnUnverifiedPackageIsNeverInstalled) {
  testing::MinisignKey stranger;
  TestServer server([&](const RecordedRequest&) { return Reply{.status = 200, .body = package_}; });
  auto signed_by_stranger = *parse_manifest(manifest(server, "1.7.0", stranger));
  auto changed_after_signing = *parse_manifest(manifest(server, "1.7.0", key_));
  TestServer tampered(
      [&](const RecordedRequest&) { return Reply{.status = 200, .body = package_ + "!"}; });
  // Only the address changes. The signature still covers package_, while this server sends one
  // more character.
  changed_after_signing.url = tampered.url("/u");

  for (const auto* release : {&signed_by_stranger, &changed_after_signing}) {
    auto installed = updater({server.url("/u")}).download_and_install(*release, {});
    ASSERT_FALSE(installed.ok());
    // Both downloads complete, so the refusal has to come from the signature and not from the
    // transfer.
    EXPECT_NE(installed.error().find("not installed"), std::string::npos) << installed.error();
    EXPECT_EQ(read(executable_), "old executable");
  }
  // Nothing is left behind beside the executable.
  EXPECT_EQ(files_in_folder(), 1U);
}

TEST_F(UpdaterTest, APackageManagedInstallDownloadsNothing) {
  // Atomic because the server's handler runs on another thread than the test.
  std::atomic<int> requests = 0;
  TestServer server([&](const RecordedRequest&) {
    ++requests;
    return Reply{.status = 200, .body = package_};
  });
  auto release = *parse_manifest(manifest(server, "1.7.0", key_));
  UpdaterSettings settings{
      {server.url("/u")}, key_.public_key_setting(), TestServer::certificate_file()};
  fs::path asked;
  // The last argument replaces the real folder test, so a read-only install can be played without
  // changing permissions, even as root.
  Updater packaged(settings, *parse_version("1.6.0"), executable_, [&](const fs::path& folder) {
    asked = folder;
    return false;
  });
  auto installed = packaged.download_and_install(release, {});
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(),
            "Installed by the system's package manager: update Brindleway with it.");
  // The question is about the folder and not the executable, since replacing a file by rename
  // needs write access to its folder.
  EXPECT_EQ(asked, dir_);
  // The refusal comes before any transfer, so the user does not wait for a package that could not
  // be installed.
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(read(executable_), "old executable");
}

TEST(FolderWritable, FollowsTheFolderPermissions) {
  // Permission bits do not hold root back, so the second expectation below would fail for it.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  auto dir = fs::temp_directory_path() / ("bw-writable-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_TRUE(folder_writable(dir));
  // Reading and searching stay allowed, so only the missing write permission can turn the answer
  // to false.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(folder_writable(dir));
  fs::permissions(dir, fs::perms::owner_all);
  fs::remove_all(dir);
}

TEST(UpdaterSettings, ReadsTheConfiguredSection) {
  Json plugins = {{"updater",
                   {{"endpoints", {"https://a/u", "https://b/u"}},
                    {"pubkey", "k"},
                    {"windows", {{"installMode", "passive"}}}}}};
  auto settings = read_updater_settings(plugins);
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings->endpoints, (std::vector<std::string>{"https://a/u", "https://b/u"}));
  // A configuration with no updater section at all gives the same error as one without endpoints.
  EXPECT_EQ(read_updater_settings(Json::object()).error(),
            "Updater does not have any endpoints set.");
  EXPECT_EQ(read_updater_settings({{"updater", {{"endpoints", {"https://a/u"}}}}}).error(),
            "missing field `pubkey`");
}

TEST(Manifest, TopLevelAndPlatformForms) {
  // The short form, with address and signature beside the version and no platforms table.
  auto top = parse_manifest(
      {{"version", "1.7.0"}, {"url", "https://x/p"}, {"signature", "s"}, {"size", 1234}});
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top->url, "https://x/p");
  EXPECT_EQ(top->size, 1234U);
  // A size that is no whole number of bytes states nothing.
  for (const Json& odd : {Json(-1), Json(1.5), Json("1234"), Json(1e300)}) {
    // An odd size is ignored and does not reject the manifest, so the updater's own ceiling
    // applies. 1e300 is a whole number but far beyond what 64 bits can hold.
    auto m = parse_manifest({{"version", "1.7.0"}, {"size", odd}});
    ASSERT_TRUE(m.ok()) << odd;
    EXPECT_FALSE(m->size.has_value()) << odd;
  }
  // A platforms table without an entry for the running platform is an error, not a manifest
  // without an address.
  auto other_platform =
      parse_manifest({{"version", "1.7.0"}, {"platforms", {{"windows-x86_64", Json::object()}}}});
  EXPECT_FALSE(other_platform.ok());
  // With neither an address nor a platforms table, the manifest still parses, and the missing
  // address is reported only when a download is asked for.
  auto no_url = parse_manifest({{"version", "1.7.0"}});
  ASSERT_TRUE(no_url.ok());
  TestServer unused;
  EXPECT_EQ(Updater({{unused.url("/u")}, "", std::nullopt}, *parse_version("1.6.0"), "/nonexistent")
                .download_and_install(*no_url, {})
                .error(),
            "the `url` field was not set on the updater response");
}

}  // namespace
}  // namespace bw::updater
