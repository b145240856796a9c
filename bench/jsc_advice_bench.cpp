// Times the pages' build advice inside JavaScriptCore, the engine the pages run on, with the
// engine options of the environment (JSC_useDFGJIT=0 as the program sets it, or not).
//   bw_jsc_advice BUNDLE.js DATA_FOLDER [RUNS]
// BUNDLE.js is pages/bench/adviceInEngine.ts bundled; DATA_FOLDER holds item.json and
// champion.json. Prints the milliseconds per call as JSON.
#include <jsc/jsc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bw_jsc_advice BUNDLE.js DATA_FOLDER [RUNS]\n", stderr);
    return 2;
  }
  const std::string folder = argv[2];
  const std::string bundle = read_text(argv[1]);
  JSCContext* context = jsc_context_new();
  JSCValue* loaded =
      jsc_context_evaluate(context, bundle.c_str(), static_cast<gssize>(bundle.size()));
  g_clear_object(&loaded);
  const std::string items = read_text(folder + "/item.json");
  const std::string champions = read_text(folder + "/champion.json");
  JSCValue* times = jsc_context_get_value(context, "adviceTimes");
  JSCValue* result =
      jsc_value_function_call(times, G_TYPE_STRING, items.c_str(), G_TYPE_STRING, champions.c_str(),
                              G_TYPE_INT, argc > 3 ? std::atoi(argv[3]) : 500, G_TYPE_NONE);
  JSCException* failure = jsc_context_get_exception(context);
  int code = 0;
  if (failure != nullptr) {
    std::fprintf(stderr, "%s\n", jsc_exception_report(failure));
    code = 1;
  } else {
    char* text = jsc_value_to_string(result);
    std::printf("%s\n", text);
    g_free(text);
  }
  g_clear_object(&result);
  g_clear_object(&times);
  g_clear_object(&context);
  return code;
}
