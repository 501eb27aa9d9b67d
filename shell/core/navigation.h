// Where the main window may go: it shows the app's own pages only; web links belong in the
// user's browser.
#pragma once

#include <string_view>

namespace plotloom {

// Whether `uri` is a page of the app's origin (its scheme, or the dev server's origin).
bool is_app_page(std::string_view uri, std::string_view app_origin);

// Whether `uri` is an http(s) address the system browser can show instead.
bool belongs_in_browser(std::string_view uri);

}  // namespace plotloom
