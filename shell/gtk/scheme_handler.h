// Serves the embedded asset table on the app's own URL scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "asset_table.h"

namespace plotloom::gtk {

// Registers `scheme` on `context` as secure and CORS-enabled, so the page may send
// cross-origin requests to the service.
void register_asset_scheme(WebKitWebContext* context, const char* scheme, const AssetTable& table);

}  // namespace plotloom::gtk
