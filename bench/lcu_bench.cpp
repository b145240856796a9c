// Figures for League client requests that must not wait on each other: a ready-check accept that
// the client answers at once, sent while N reads to the same client hang, through the program's
// own dispatcher, timed against the same accept sent alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "lcu/lcu.h"
#include "log/log.h"
#include "net/test_server.h"
#include "shell/headless/testing/test_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using shell::Json;

constexpr const char* kHungPath = "/lol-match-history/v1/products/lol/current-summoner/matches";
constexpr const char* kAcceptPath = "/lol-matchmaking/v1/ready-check/accept";
// The pause before each accept, so that the threads of what came before (the last round's reads
// ending on both sides) have gone quiet; longer before the accept alone, after a round's end.
constexpr std::chrono::milliseconds kSettleAlone{100};
constexpr std::chrono::milliseconds kSettle{20};
// The reads the dispatcher sends at once.
constexpr std::size_t kReadsInFlight = 16;

// Held replies: the client reads them and answers only when the gate opens. It counts the held
// requests that arrived since it closed.
class Gate {
 public:
  void close() {
    std::lock_guard lock(mu_);
    open_ = false;
    arrived_ = 0;
  }
  void open() {
    {
      std::lock_guard lock(mu_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void hold() {
    std::unique_lock lock(mu_);
    ++arrived_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  // Waits until `count` requests are held; false when the time ran out first.
  bool wait_held(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = true;
  std::size_t arrived_ = 0;
};

// A League client on the test server, found through a lockfile in a folder of its own, and the
// program's dispatcher in front of it with the real 5 s time-out.
struct HungClient {
  Gate gate;
  net::testing::TestServer server{[this](const net::testing::RecordedRequest& request) {
    if (request.target == kHungPath) gate.hold();
    net::testing::Reply reply;
    reply.status = request.target == kAcceptPath ? 204 : 200;
    reply.body = request.target == kAcceptPath ? "" : "{}";
    return reply;
  }};
  fs::path folder;
  std::shared_ptr<log::Logger> logger;
  std::unique_ptr<shell::testing::HeadlessApp> app;

  HungClient() {
    std::string pattern = (fs::temp_directory_path() / "bw-lcu-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    std::ofstream(folder / "lockfile")
        << "LeagueClient:1:" << server.port() << ":bench-password:https";
    shell::ProcessInfo process;
    process.name = "LeagueClientUx.exe";
    process.exe = folder / "LeagueClientUx.exe";
    lcu::Discovery discovery{[process] { return std::vector{process}; }, {}};
    logger = log::Logger::create(folder / "logs");
    shell::Builder builder;
    builder.manage(lcu::Lcu::create(std::move(discovery)));
    builder.manage(logger);
    builder.invoke_handler(app::dispatch_command);
    app = std::make_unique<shell::testing::HeadlessApp>(std::move(builder));
  }
  ~HungClient() {
    gate.open();
    app.reset();
    server.stop();
    fs::remove_all(folder);
  }

  std::future<shell::testing::Answer> send(const char* method, const char* path) {
    return app->call_async("lcu_request", Json{{"method", method}, {"path", path}});
  }
  // The accept's answer time, from the call to its answer.
  double accept_seconds() {
    const auto started = Clock::now();
    const auto answer = send("POST", kAcceptPath).get();
    const double took = std::chrono::duration<double>(Clock::now() - started).count();
    if (!answer.ok) std::abort();  // the figure would not be the accept's
    return took;
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// range(0) hung reads beside one accept. The time is the accept's answer beside them; `alone_ms`
// the same accept sent alone just before, `beside_ms` the accept beside the hung reads, and
// `ratio` the one over the other (medians over the iterations, which a busy machine's stray
// delays move less than the means).
void BM_AcceptBesideHungReads(benchmark::State& state) {
  const auto hung = static_cast<std::size_t>(state.range(0));
  HungClient client;
  client.accept_seconds();  // credentials found and a connection made
  std::vector<double> alone;
  std::vector<double> beside;
  for (auto _ : state) {
    std::this_thread::sleep_for(kSettleAlone);
    alone.push_back(client.accept_seconds());
    client.gate.close();
    std::vector<std::future<shell::testing::Answer>> reads;
    for (std::size_t i = 0; i < hung; ++i) reads.push_back(client.send("GET", kHungPath));
    // As many reach the client as may be in flight at once (the read lane's 16 threads); an
    // accept that waited behind reads would show in its time.
    client.gate.wait_held(std::min<std::size_t>(hung, kReadsInFlight), std::chrono::seconds(1));
    std::this_thread::sleep_for(kSettle);
    beside.push_back(client.accept_seconds());
    client.gate.open();
    for (auto& read : reads) read.wait();
    state.SetIterationTime(beside.back());
  }
  const double alone_median = median(alone);
  const double beside_median = median(beside);
  state.counters["alone_ms"] = alone_median * 1000;
  state.counters["beside_ms"] = beside_median * 1000;
  state.counters["ratio"] = beside_median / alone_median;
}
BENCHMARK(BM_AcceptBesideHungReads)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What this process holds now: descriptors, threads and resident memory (MB).
struct Held {
  double descriptors = 0;
  double threads = 0;
  double resident_mb = 0;
};

Held held_now() {
  Held held;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    ++held.descriptors;
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) held.threads = std::stod(line.substr(8));
    if (line.starts_with("VmRSS:")) held.resident_mb = std::stod(line.substr(6)) / 1024;
  }
  return held;
}

// One burst of range(0) reads to a hung client, let go after a second, and what the process holds
// before it, at its height and `kAfter` after the last answer. The client is the test server in
// this process: its threads and connections count too, and end with the connections.
constexpr std::chrono::seconds kAfter{60};

void BM_HeldAfterABurst(benchmark::State& state) {
  const auto burst = static_cast<std::size_t>(state.range(0));
  HungClient client;
  client.accept_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Held before = held_now();
  Held height;
  Held after;
  for (auto _ : state) {
    client.gate.close();
    std::vector<std::future<shell::testing::Answer>> reads;
    for (std::size_t i = 0; i < burst; ++i) reads.push_back(client.send("GET", kHungPath));
    client.gate.wait_held(std::min(burst, kReadsInFlight), std::chrono::seconds(2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    height = held_now();
    client.gate.open();
    for (auto& read : reads) read.wait();
    std::this_thread::sleep_for(kAfter);
    after = held_now();
  }
  state.counters["fds_before"] = before.descriptors;
  state.counters["fds_height"] = height.descriptors;
  state.counters["fds_after"] = after.descriptors;
  state.counters["threads_before"] = before.threads;
  state.counters["threads_height"] = height.threads;
  state.counters["threads_after"] = after.threads;
  state.counters["rss_mb_before"] = before.resident_mb;
  state.counters["rss_mb_height"] = height.resident_mb;
  state.counters["rss_mb_after"] = after.resident_mb;
}
BENCHMARK(BM_HeldAfterABurst)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bw

BENCHMARK_MAIN();
