// Connects the page's bridge script to the core's Bridge: script message in, reply out.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge.h"

namespace plotloom::gtk {

// Adds the bridge script for frames of `app_origin` only and answers every message on the
// bridge channel. `bridge` must outlive the content manager.
void install_bridge(WebKitUserContentManager* manager, const Bridge& bridge,
                    const std::string& app_origin);

// The web view whose page the messages come from; set once it exists.
void attach_bridge_view(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace plotloom::gtk
