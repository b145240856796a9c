// The program's start: plug-ins, shared states, hooks, the context thread and the event loop.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

#include "app/app.h"
#include "base/thread_name.h"
#include "config/config.h"
#include "config/settings.h"
#include "lcu/lcu.h"
#include "live/live.h"
#include "static_data/static_data.h"
#include "updater/updater.h"

namespace bw::app {

namespace {

// The failure text in build_context_on_thread spells this size out as "8MiB", and the stack test
// expects at least this many bytes, so all three change together.
constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

// Lives in the stack frame of build_context_on_thread, which joins the thread before it reads
// `result`. That join is why a plain pointer to the builder is enough and no lock is needed.
struct ContextJob {
  const ContextBuilder* builder;
  std::shared_ptr<const shell::Assets> pages;
  std::optional<Result<shell::AppContext>> result;
};

// An exception that left a thread's start routine would end the process, so both catch branches
// turn it into an Err. A builder that throws runtime_error("broken constant") thus yields the same
// kind of result as one that returns an Err.
void* context_thread_body(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  base::name_this_thread("bw-context");
  try {
    job->result.emplace((*job->builder)(std::move(job->pages)));
  } catch (const std::exception& e) {
    job->result.emplace(Err{e.what()});
  } catch (...) {
    job->result.emplace(Err{"unknown failure"});
  }
  return nullptr;
}

}  // namespace

// The states managed here are in place before the setup hook runs, which already asks for Shell
// when it builds the tray. The "--hidden" given to autostart is the argument that started_hidden
// looks for.
shell::Builder make_builder(std::vector<std::string> args) {
  shell::Builder builder;
  builder.single_instance(on_second_instance)
      .plugin(updater::updater_plugin())
      .plugin(updater::process_plugin())
      .autostart(kStartupEntryName, {"--hidden"})
      .args(std::move(args));
  builder.manage(lcu::Lcu::create());
  builder.manage(std::make_shared<Shell>());
  builder.manage(live::LiveClient::create());
  builder.manage(static_data::StaticData::create({config::settings::kCdnOrigin}));
  builder.setup(setup).invoke_handler(dispatch_command).on_window_event(handle_window_event);
  return builder;
}

Result<shell::AppContext> build_context_on_thread(const ContextBuilder& builder,
                                                  std::shared_ptr<const shell::Assets> pages) {
  ContextJob job{&builder, std::move(pages), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  // pthread_create returns its error number instead of setting errno, so `rc` itself goes into the
  // message. Without a thread there is nothing to join and no result, so the code below relies on
  // fatal not returning.
  int rc = pthread_create(&thread, &attr, context_thread_body, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    shell::fatal("unable to create thread with 8MiB stack: " + std::system_category().message(rc));
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

int run(std::vector<std::string> args, std::unique_ptr<shell::Backend> backend,
        const ContextBuilder& context_builder, shell::Clock& clock) {
  shell::Builder builder = make_builder(std::move(args));
  builder.clock(clock);

  // The context comes before the backend is handed over: when it fails, run returns 101 and no
  // window was ever asked for.
  auto context = build_context_on_thread(context_builder, config::embedded_pages());
  if (!context) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 context.error().c_str());
    return 101;
  }

  auto code = builder.run(std::move(*context), std::move(backend));
  if (!code) shell::fatal("error while running Brindleway: " + code.error());
  return *code;
}

}  // namespace bw::app
