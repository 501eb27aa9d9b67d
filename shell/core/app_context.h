// Everything the shell starts from, fixed at build time and assembled once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asset_table.h"
#include "result.h"

namespace plotloom {

// What the build decides: the session key and where the page comes from.
struct BuildSettings {
  std::string session_file_key;
  bool dev_server = false;  // load the page from the UI dev server instead of the table
};

struct WindowRecord {
  std::string label = "main";
  std::string title = "织影工坊";
  int width = 1440;
  int height = 900;
  int min_width = 1100;
  int min_height = 700;
};

struct AppConfig {
  std::string product_name = "织影工坊";
  std::string version = "0.1.0";
  std::string identifier = "com.velquar.plotloom";
  std::string package_name = "plotloom-desktop";
  std::string authors;
  std::string description;
  std::string scheme = "app";
  std::string app_origin;  // origin of the page the bridge serves
  std::string page_url;
  WindowRecord window;
};

inline constexpr int kWindowIconSize = 32;

struct AppContext {
  AppConfig config;
  const AssetTable* assets = nullptr;
  std::vector<std::uint8_t> window_icon;  // 32 × 32 RGBA, row by row
  std::string session_file_key;
  std::string invoke_key;
};

inline constexpr const char* kDevServerOrigin = "http://127.0.0.1:1420";

// The window icon's pixels: a rounded indigo tile with a woven light band.
std::vector<std::uint8_t> draw_window_icon();

Result<AppContext> assemble_context(const BuildSettings& settings, const AssetTable& assets);

// Runs assemble_context on a thread of its own with an 8 MiB stack and waits for it.
Result<AppContext> assemble_context_on_startup_thread(const BuildSettings& settings,
                                                      const AssetTable& assets);

}  // namespace plotloom
