#include "web_data.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace plotloom::gtk {
namespace {

namespace fs = std::filesystem;

// The engine's files inside the program's cache folder: its HTTP cache, and the folder for
// the page's own storage, which is emptied at every start.
constexpr const char* kHttpCacheFolder = "web-cache";
constexpr const char* kPageDataFolder = "web-page-data";
// Of what the engine keeps below its cache folder only the HTTP cache itself stays; the rest
// (the page's Cache API storage, HSTS records) is page data too.
constexpr const char* kEngineHttpCache = "WebKitCache";

void remove_folder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) g_warning("could not empty %s: %s", folder.c_str(), error.message().c_str());
}

// Empties `folder` but for its entry `keep`.
void remove_all_but(const fs::path& folder, const char* keep) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename() != keep) remove_folder(entry.path());
  }
}

}  // namespace

WebKitWebContext* create_web_context(const UserFolders& folders) {
  const fs::path base = app_folder(folders.cache);
  const fs::path cache = base / kHttpCacheFolder;
  const fs::path page_data = base / kPageDataFolder;
  remove_folder(page_data);
  remove_all_but(cache, kEngineHttpCache);
  // Cookies stay in memory: the manager stores them on disk only when told to, and is not.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-cache-directory", cache.c_str(), "base-data-directory", page_data.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // The model that keeps a disk cache; the engine bounds its size by the free disk space.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return context;
}

void clear_web_cache(WebKitWebContext* context) {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
  webkit_website_data_manager_clear(
      manager,
      static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_DISK_CACHE |
                                          WEBKIT_WEBSITE_DATA_MEMORY_CACHE),
      0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                      &error)) {
          g_warning("could not clear the web cache: %s", error->message);
          g_error_free(error);
        }
      },
      nullptr);
}

}  // namespace plotloom::gtk
