#include "app_context.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "bridge.h"
#include "token_store.h"

namespace plotloom {

std::vector<std::uint8_t> draw_window_icon() {
  constexpr int n = kWindowIconSize;
  std::vector<std::uint8_t> pixels(n * n * 4, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Rounded square with a 6-pixel corner radius.
      const double cx = std::clamp(x + 0.5, 6.0, n - 6.0);
      const double cy = std::clamp(y + 0.5, 6.0, n - 6.0);
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double coverage = std::clamp(6.0 - d + 0.5, 0.0, 1.0);
      if (coverage <= 0) continue;
      // Indigo accent, with two crossing light bands: warp and weft.
      const bool warp = (x + y + 8) % 16 < 3;
      const bool weft = (x - y + 72) % 16 < 2;
      std::uint8_t r = 0x5b, g = 0x6c, b = 0xff;
      if (warp || weft) r = 0xec, g = 0xee, b = 0xf2;
      std::uint8_t* p = &pixels[(y * n + x) * 4];
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return pixels;
}

Result<AppContext> assemble_context(const BuildSettings& settings, const AssetTable& assets) {
  if (settings.session_file_key.size() != kSessionFileKeyLength) {
    return Error{"the session file key must be 33 bytes"};
  }
  if (!settings.dev_server && !assets.assets.contains("/index.html")) {
    return Error{"the embedded UI has no index.html"};
  }
  auto key = draw_invoke_key();
  if (!key.ok()) return Error{key.error()};

  AppContext context;
  context.config.app_origin =
      settings.dev_server ? kDevServerOrigin : context.config.scheme + "://localhost";
  context.config.page_url = context.config.app_origin + "/";
  context.assets = &assets;
  context.window_icon = draw_window_icon();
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
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace plotloom
