/*
 * Checks the build's settings and the asset table, then gathers origin, page address, icon and
 * keys into one context. The threaded entry runs that same assembly on a helper thread, hands its
 * arguments and result over through a record on the caller's stack, and returns once the thread
 * has ended. A refused setting or a failed thread start comes back as an error.
 */
#include "app_context.h"

#include <pthread.h>

#include <cstring>
#include <optional>

#include "bridge.h"
#include "token_store.h"

namespace plotloom {

Result<AppContext> assemble_context(const BuildSettings& settings, const AssetTable& assets) {
  if (settings.session_file_key.size() != kSessionFileKeyLength) {
    return Error{"the session file key must be 33 bytes"};
  }
  // With the dev server the page does not come from the table, so a table without an entry page is
  // accepted then.
  if (!settings.dev_server && !assets.assets.contains("/index.html")) {
    return Error{"the embedded UI has no index.html"};
  }
  auto key = draw_invoke_key();
  if (!key.ok()) return Error{key.error()};

  AppContext context;
  context.config.app_origin =
      settings.dev_server ? kDevServerOrigin : context.config.scheme + "://localhost";
  context.config.page_url = context.config.app_origin + "/";
  // Held by pointer: the table must outlive the context.
  context.assets = &assets;
  const WindowIconPixels icon = window_icon_pixels();
  context.window_icon.assign(icon.begin(), icon.end());
  context.session_file_key = settings.session_file_key;
  context.invoke_key = std::move(key.value());
  return context;
}

Result<AppContext> assemble_context_on_startup_thread(const BuildSettings& settings,
                                                      const AssetTable& assets) {
  struct Job {
    const BuildSettings* settings;
    const AssetTable* assets;
    std::optional<Result<AppContext>> result;
  } job{&settings, &assets, std::nullopt};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  const int err = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        auto* job = static_cast<Job*>(arg);
        job->result.emplace(assemble_context(*job->settings, *job->assets));
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    return Error{std::string("cannot start the start-up thread: ") + std::strerror(err)};
  }
  // The thread writes into job on this stack frame, so the join must come before the result is
  // read or the function returns.
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace plotloom
