/*
 * Runs the updater against local test servers and a small file standing for the installed
 * executable. A test serves a release manifest, signed with the fixture's key or with another one,
 * then looks at what the check returns or at what the install leaves on disk. The fixture's
 * updater knows only its own key and believes that 1.6.0 is running, so versions in the manifests
 * are judged against that. The last tests need no fixture: they cover the folder permission check
 * and the readers of the settings and of the manifest.
 */
#include "shell/core/updater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "net/test_server.h"
#include "shell/core/testing/minisign_keys.h"

namespace bw::shell {
namespace {

namespace fs = std::filesystem;
using net::testing::closed_port;
using net::testing::RecordedRequest;
using net::testing::Reply;
using net::testing::TestServer;

// Binary mode keeps the bytes as they are, so the result can be compared with a package. A file
// that cannot be opened reads as an empty string, which fails the comparisons here.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // permissions are set and the test body starts.
    std::ofstream(executable_) << "old executable";
    fs::permissions(executable_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A release manifest naming a package at `server`, signed by `signer`.
  Json manifest(const TestServer& server, const std::string& version,
                const testing::MinisignKey& signer) const {
    // The signature covers `package_` and not what the server will send, so a test can serve other
    // bytes under a signature that is itself genuine. The entry is filed under this build's own
    // platform key, where parse_manifest finds it.
    return {{"version", version},
            {"notes", "Faster overlays"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms",
             {{kUpdatePlatform,
               {{"url", server.url("/brindleway-" + version)},
                {"signature", encode_base64(signer.sign(package_))}}}}}};
  }

  Updater updater(std::vector<std::string> endpoints) const {
    // Only the public half of `key_` goes into the settings, so a package signed by any other key
    // has to be refused.
    UpdaterSettings settings{std::move(endpoints), key_.public_key_setting(),
                             TestServer::certificate_file()};
    return Updater(settings, *parse_version("1.6.0"), executable_);
  }

  fs::path dir_, executable_;
  testing::MinisignKey key_;
  // 200,000 filler bytes and 14 of text make 200,014, enough that the download may come in several
  // chunks, whose lengths the progress test adds up.
  std::string package_ = std::string(200000, 'n') + "new executable";
};

Reply json_reply(const Json& value) { return {.status = 200, .body = value.dump()}; }

TEST_F(UpdaterTest, FallsBackToTheSecondEndpointWhenTheFirstIsDown) {
  TestServer server;
  // The handler is set after the server is made because the manifest has to contain the server's
  // own address.
  server.set_handler(
      [&](const RecordedRequest&) { return json_reply(manifest(server, "1.7.0", key_)); });
  std::string down = "https://127.0.0.1:" + std::to_string(closed_port()) + "/updates/latest.json";
  auto found = updater({down, server.url("/updates/latest.json")}).check(std::chrono::seconds(5));
  ASSERT_TRUE(found.ok()) << found.error();
  // Two layers are checked: the result says whether the check worked, the optional inside it
  // whether there is an update.
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "1.7.0");
  EXPECT_EQ((*found)->notes, "Faster overlays");
}

TEST_F(UpdaterTest, NoContentEndsTheCheck) {
  // A 204 is a full answer, "no update", and not a failure: the check succeeds with an empty
  // optional and the second endpoint is never asked.
  TestServer first([](const RecordedRequest&) { return Reply{.status = 204}; });
  TestServer second;
  auto found = updater({first.url("/u"), second.url("/u")}).check(std::chrono::seconds(5));
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_FALSE(found->has_value());
  EXPECT_TRUE(second.requests().empty());
}

TEST_F(UpdaterTest, AnInvalidManifestFallsBackToTheNextEndpoint) {
  // Both bad replies have status 200, so the fallback has to depend on the content: the first body
  // is not JSON, the second is JSON without a version.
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

TEST_F(UpdaterTest, NoValidManifestAnywhereIsAnError) {
  TestServer failing([](const RecordedRequest&) { return Reply{.status = 500, .body = "down"}; });
  auto found = updater({failing.url("/u")}).check(std::chrono::seconds(5));
  ASSERT_FALSE(found.ok());
  // The text is the general one for a list of endpoints that is used up; the server's own "down"
  // is not passed on.
  EXPECT_EQ(found.error(), "Could not fetch a valid release JSON from the remote");
}

TEST_F(UpdaterTest, OnlyANewerVersionIsOffered) {
  // An older version, the same one, the same with a leading "v", and a pre-release, which comes
  // before its release. None is an error: each check succeeds and offers nothing. The "v" has to
  // be dealt with before parse_version, which rejects it.
  for (const char* version : {"1.5.9", "1.6.0", "v1.6.0", "1.6.0-beta.1"}) {
    TestServer server;
    server.set_handler(
        [&](const RecordedRequest&) { return json_reply(manifest(server, version, key_)); });
    auto found = updater({server.url("/u")}).check(std::chrono::seconds(5));
    ASSERT_TRUE(found.ok()) << version << ": " << found.error();
    EXPECT_FALSE(found->has_value()) << version;
  }
}

TEST_F(UpdaterTest, PlainHttpIsNeverFetched) {
  auto found = updater({"http://127.0.0.1:1/updates/latest.json"}).check(std::chrono::seconds(1));
  ASSERT_FALSE(found.ok());
  // The error must name https, which tells a refusal of the scheme apart from a mere failure to
  // connect.
  EXPECT_NE(found.error().find("https"), std::string::npos) << found.error();
}

TEST_F(UpdaterTest, InstallsAVerifiedPackageWithProgressAddingUp) {
  // The handler ignores the path, so the package is served at whatever address the manifest names.
  TestServer server([&](const RecordedRequest&) { return Reply{.status = 200, .body = package_}; });
  auto release = parse_manifest(manifest(server, "1.7.0", key_));
  ASSERT_TRUE(release.ok());
  // Stays empty unless Started brings a length, so the comparison with the package size below also
  // fails when the event or its length is missing.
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
  EXPECT_EQ(announced, package_.size());
  EXPECT_EQ(received, package_.size());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(read(executable_), package_);
  // The new file has to be executable by its owner as the old one was, or the program could not
  // start after the update.
  auto perms = fs::status(executable_).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(UpdaterTest, AnUnverifiedPackageIsNeverInstalled) {
  testing::MinisignKey stranger;
  TestServer server([&](const RecordedRequest&) { return Reply{.status = 200, .body = package_}; });
  // Right bytes, wrong key: the signature matches the package but was made by a key that the
  // updater does not know.
  auto signed_by_stranger = *parse_manifest(manifest(server, "1.7.0", stranger));
  auto changed_after_signing = *parse_manifest(manifest(server, "1.7.0", key_));
  TestServer tampered(
      [&](const RecordedRequest&) { return Reply{.status = 200, .body = package_ + "!"}; });
  // Right key, wrong bytes: only the address changes, so the signature for 200,014 bytes meets a
  // body with one more.
  changed_after_signing.url = tampered.url("/u");

  for (const auto* release : {&signed_by_stranger, &changed_after_signing}) {
    // The empty callback also shows that an install needs no progress listener.
    auto installed = updater({server.url("/u")}).download_and_install(*release, {});
    ASSERT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("not installed"), std::string::npos) << installed.error();
    EXPECT_EQ(read(executable_), "old executable");
  }
  // Nothing is left behind beside the executable.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(UpdaterTest, APackageManagedInstallDownloadsNothing) {
  // Atomic because the handler may run on a thread of the server while the test reads the count.
  std::atomic<int> requests = 0;
  TestServer server([&](const RecordedRequest&) {
    ++requests;
    return Reply{.status = 200, .body = package_};
  });
  auto release = *parse_manifest(manifest(server, "1.7.0", key_));
  UpdaterSettings settings{
      {server.url("/u")}, key_.public_key_setting(), TestServer::certificate_file()};
  fs::path asked;
  // The last argument answers whether a folder may be written. Returning false plays the part of a
  // system folder, and the path it is given is kept to check which folder was asked about.
  Updater packaged(settings, *parse_version("1.6.0"), executable_, [&](const fs::path& folder) {
    asked = folder;
    return false;
  });
  auto installed = packaged.download_and_install(release, {});
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(),
            "Installed by the system's package manager: update Brindleway with it.");
  EXPECT_EQ(asked, dir_);
  // No request at all means that the folder is asked about before the download begins; the
  // manifest was parsed in memory and does not count.
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(read(executable_), "old executable");
}

TEST(FolderWritable, FollowsTheFolderPermissions) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  auto dir = fs::temp_directory_path() / ("bw-writable-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_TRUE(folder_writable(dir));
  // Read and search permission stay, so only the missing write permission can change the answer.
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
  // With no updater section the endpoints are reported; with endpoints present, the missing key
  // is.
  EXPECT_EQ(read_updater_settings(Json::object()).error(),
            "Updater does not have any endpoints set.");
  EXPECT_EQ(read_updater_settings({{"updater", {{"endpoints", {"https://a/u"}}}}}).error(),
            "missing field `pubkey`");
}

TEST(Manifest, TopLevelAndPlatformForms) {
  auto top = parse_manifest({{"version", "1.7.0"}, {"url", "https://x/p"}, {"signature", "s"}});
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top->url, "https://x/p");
  // A platform table without an entry for this build is an error at once. A manifest with neither
  // table nor address still parses, and fails only when an install is tried.
  auto other_platform =
      parse_manifest({{"version", "1.7.0"}, {"platforms", {{"windows-x86_64", Json::object()}}}});
  EXPECT_FALSE(other_platform.ok());
  auto no_url = parse_manifest({{"version", "1.7.0"}});
  ASSERT_TRUE(no_url.ok());
  TestServer unused;
  // The missing address is reported ahead of the empty key and the executable path that does not
  // exist.
  EXPECT_EQ(Updater({{unused.url("/u")}, "", std::nullopt}, *parse_version("1.6.0"), "/nonexistent")
                .download_and_install(*no_url, {})
                .error(),
            "the `url` field was not set on the updater response");
}

}  // namespace
}  // namespace bw::shell
