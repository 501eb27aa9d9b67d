// The web view's website data. HTTP responses (the service's covers and first frames above
// all) are kept on disk in the program's cache folder across runs, as their caching headers
// allow and within the engine's bound on the cache's size; everything else the page could
// store (cookies, local storage, databases) lives for one run only.
#pragma once

#include <webkit2/webkit2.h>

#include "folders.h"

namespace plotloom::gtk {

// A web context whose HTTP cache lives in the program's cache folder. Page data left by an
// earlier run is removed before the context exists, so no page ever sees it.
WebKitWebContext* create_web_context(const UserFolders& folders);

// Forgets every cached response (at sign-out: the next person's images are fetched anew).
void clear_web_cache(WebKitWebContext* context);

}  // namespace plotloom::gtk
