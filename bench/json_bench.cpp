// Figures for the JSON reader that every reply and page call goes through: parse time for texts
// of many small objects, of nested arrays and of long strings, beside the library's own plain
// parser (which has no bound on nesting), and their ratio.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "json/json.h"

namespace bw {
namespace {

using json::Json;

enum class Kind { Objects, Arrays, Strings };

// About `megabytes` of one kind of text.
std::string sample(Kind kind, double megabytes) {
  const auto target = static_cast<std::size_t>(megabytes * 1024 * 1024);
  std::string text = "[";
  for (int i = 0; text.size() < target; ++i) {
    if (i > 0) text += ',';
    const std::string n = std::to_string(i);
    switch (kind) {
      case Kind::Objects:
        text += R"({"id":)" + n + R"(,"name":"Player)" + n + R"(","level":11,"ok":true})";
        break;
      case Kind::Arrays:
        text += "[[" + n + ",2,3],[4.5,null,[" + n + "]],[]]";
        break;
      case Kind::Strings:
        text += R"("a line of chat from the lobby, \"quoted\", with caf\u00e9 and )" + n +
                R"( \ud83d\ude00 in it")";
        break;
    }
  }
  return text + "]";
}

const std::string& text_of(Kind kind) {
  static const std::string objects = sample(Kind::Objects, 4);
  static const std::string arrays = sample(Kind::Arrays, 4);
  static const std::string strings = sample(Kind::Strings, 4);
  return kind == Kind::Objects ? objects : kind == Kind::Arrays ? arrays : strings;
}

void report_size(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The program's reader: bounded nesting, lone surrogates read as U+FFFD.
void BM_Bounded(benchmark::State& state, Kind kind) {
  const auto& text = text_of(kind);
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_json_bounded(text));
  report_size(state, text);
}

// The library's plain parser, the figure to stay near.
void BM_Plain(benchmark::State& state, Kind kind) {
  const auto& text = text_of(kind);
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  report_size(state, text);
}

// Both in turn on the same text, in CPU time (steadier than the clock on a busy machine); the
// time is the program's reader's, and `ratio` is its time over the plain parser's.
void BM_Ratio(benchmark::State& state, Kind kind) {
  const auto& text = text_of(kind);
  double bounded = 0, plain = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    benchmark::DoNotOptimize(Json::parse(text));
    const std::clock_t middle = std::clock();
    benchmark::DoNotOptimize(json::parse_json_bounded(text));
    const std::clock_t end = std::clock();
    plain += static_cast<double>(middle - start) / CLOCKS_PER_SEC;
    bounded += static_cast<double>(end - middle) / CLOCKS_PER_SEC;
    state.SetIterationTime(static_cast<double>(end - middle) / CLOCKS_PER_SEC);
  }
  state.counters["ratio"] = bounded / plain;
}

// How the time grows with the count of small objects: a reply of `state.range(0)` objects.
void BM_BoundedObjects(benchmark::State& state) {
  std::string text = "[";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += i ? R"(,{"id":1})" : R"({"id":1})";
  text += "]";
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_json_bounded(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_Bounded, objects, Kind::Objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, objects, Kind::Objects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, objects, Kind::Objects)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bounded, arrays, Kind::Arrays)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, arrays, Kind::Arrays)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, arrays, Kind::Arrays)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bounded, strings, Kind::Strings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Plain, strings, Kind::Strings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, strings, Kind::Strings)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedObjects)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

BENCHMARK_MAIN();
