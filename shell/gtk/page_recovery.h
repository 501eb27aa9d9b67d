// The web process can end under the page (a crash, the kernel's OOM killer, a SIGKILL): the
// window then reloads its page, which finds the session and the drafts where the shell keeps
// them and says that it was restarted.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "quit_path.h"

namespace plotloom::gtk {

// The query the reloaded page finds in its address (ui/app/restart.ts reads it).
inline constexpr char kRestartedQuery[] = "?restarted";

// Reloads `page_url` with kRestartedQuery whenever the view's web process ends while the
// program is not quitting; `quit` must outlive `view`.
void recover_page_when_its_process_ends(WebKitWebView* view, std::string page_url,
                                        const QuitPath& quit);

}  // namespace plotloom::gtk
