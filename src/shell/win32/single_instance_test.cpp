#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "shell/core/single_instance_win32.h"
#include "shell/win32/test_support.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

using testing::Child;
using ::testing::ElementsAre;
using testing::eventually;

// The probe that makes a later launch (testing/instance_probe.cpp).
std::filesystem::path instance_probe() {
  return std::filesystem::path(BW_INSTANCE_PROBE).make_preferred();
}

// A name of its own for every case, so that cases and parallel runs never meet.
std::string fresh_identifier() {
  static int counter = 0;
  return "app.thornmere.test." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(++counter);
}

// What the running instance was handed, collected on its pipe thread.
struct Received {
  std::mutex mu;
  std::vector<Launch> launches;
  LaunchHandler handler() {
    return [this](Launch launch) {
      std::lock_guard lock(mu);
      launches.push_back(std::move(launch));
    };
  }
  std::size_t count() {
    std::lock_guard lock(mu);
    return launches.size();
  }
};

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  const auto id = fresh_identifier();
  Received received;
  auto first = claim_instance(id, {{"brindleway.exe"}, "C:\\"}, received.handler());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->primary);

  Child second(instance_probe(),
               {text::widen(id), L"--hidden", L"two words", L"Zoë \"quoted\"", L""});
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.wait(std::chrono::seconds(60)), 0u);
  ASSERT_TRUE(eventually([&] { return received.count() == 1; }));
  EXPECT_THAT(received.launches[0].args,
              ElementsAre("--hidden", "two words", "Zoë \"quoted\"", ""));
  EXPECT_EQ(received.launches[0].cwd, "C:\\probe");

  // A later launch in this process goes to the instance too, and so does one after it.
  for (int i = 0; i < 2; ++i) {
    auto later = claim_instance(id, {{"b.exe", std::to_string(i)}, "D:\\games"}, nullptr);
    ASSERT_TRUE(later.ok()) << later.error();
    EXPECT_FALSE(later->primary);
  }
  ASSERT_TRUE(eventually([&] { return received.count() == 3; }));
  EXPECT_THAT(received.launches[2].args, ElementsAre("b.exe", "1"));
  EXPECT_EQ(received.launches[2].cwd, "D:\\games");
}

TEST(SingleInstance, TheNextLaunchAfterTheInstanceEndedBecomesTheInstance) {
  const auto id = fresh_identifier();
  {
    auto first = claim_instance(id, {}, nullptr);
    ASSERT_TRUE(first.ok() && first->primary);
  }
  Child probe(instance_probe(), {text::widen(id)});
  ASSERT_TRUE(probe.started());
  EXPECT_EQ(probe.wait(std::chrono::seconds(60)), 3u);
}

TEST(SingleInstance, AnInstanceThatNeverAnswersFailsTheLaterLaunchInTime) {
  const auto id = fresh_identifier();
  auto names = instance_names(id);
  ASSERT_TRUE(names.ok());
  // The mutex and a pipe that nobody serves.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names->mutex.c_str());
  HANDLE pipe =
      CreateNamedPipeW(names->pipe.c_str(), PIPE_ACCESS_DUPLEX,
                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  auto later = claim_instance(id, {{"b.exe"}, "C:\\"}, nullptr, std::chrono::milliseconds(300));
  ASSERT_FALSE(later.ok());
  EXPECT_THAT(later.error(), ::testing::StartsWith("the running instance does not answer: "));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  CloseHandle(pipe);
  CloseHandle(mutex);
}

// Whatever a peer writes into the pipe, the instance keeps serving the launches after it.
TEST(SingleInstance, OddMessagesLeaveTheInstanceServing) {
  const auto id = fresh_identifier();
  Received received;
  auto first = claim_instance(id, {}, received.handler());
  ASSERT_TRUE(first.ok() && first->primary);
  const auto names = instance_names(id);
  const std::vector<std::string> messages = {
      std::string(),                            // nothing
      std::string("no terminator"),             // not NUL-ended
      std::string((1 << 20) + 10, 'x') + '\0',  // over the limit
  };
  for (const auto& message : messages) {
    ASSERT_TRUE(eventually([&] { return WaitNamedPipeW(names->pipe.c_str(), 100) != 0; }));
    HANDLE pipe = CreateFileW(names->pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    CloseHandle(pipe);
  }
  // Bytes that are no UTF-8 arrive as replacement characters.
  auto later = claim_instance(id, {{"b.exe", "\xff"}, "C:\\"}, nullptr, std::chrono::seconds(20));
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_FALSE(later->primary);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(received.mu);
    return !received.launches.empty() && received.launches.back().cwd == "C:\\";
  }));
  EXPECT_THAT(received.launches.back().args, ElementsAre("b.exe", "\xef\xbf\xbd"));
}

}  // namespace
}  // namespace bw::shell::win32
