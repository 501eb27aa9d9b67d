// The page's way to the native commands: the script that defines __SHELL_INTERNALS__ in the
// app's own pages, and the checks every message passes before a command runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace plotloom {

// Name of the web view's message channel the bridge script posts to.
inline constexpr const char* kBridgeChannel = "plotloomBridge";

// The isolated script world that alone holds the channel and the invoke key. Only the top
// frame's copy of the bridge script runs in it, so every message comes from the top frame,
// and nothing the page's own scripts do (prototypes, globals) can reach the key.
inline constexpr const char* kBridgeWorld = "plotloom-bridge";

// A message larger than this is refused unread: the largest command (a cached image at its
// size cap, in Base64) fits well inside it.
inline constexpr std::size_t kMaxBridgeMessageBytes = 48 * 1024 * 1024;

// Nesting deeper than this is refused before parsing; the commands take flat arguments.
inline constexpr int kMaxBridgeMessageDepth = 16;

// The body of an async function the shell runs in the page's own world when the program is
// about to end: it settles once the page's before-quit handlers have (a page without the
// bridge settles at once).
inline constexpr const char* kBeforeQuitScript =
    "const shell = window.__SHELL_INTERNALS__;"
    "if (shell && typeof shell.beforeQuit === 'function') await shell.beforeQuit();"
    "return true;";

// Whether the JSON text nests arrays and objects deeper than `limit`, counted in one pass
// without recursion (brackets inside strings do not count).
bool nests_deeper_than(std::string_view json_text, int limit);

// 128 bits from the OS random source, as 32 lower-case hex digits.
Result<std::string> draw_invoke_key();

// Compares in time independent of where the texts differ.
bool keys_equal(std::string_view a, std::string_view b);

// "scheme://host[:port]" of an absolute URI; empty when it has none.
std::string origin_of(std::string_view uri);

// How a name outside the command table is refused: "not allowed" for the form of a web-view
// facility's command ("window.set_title"), which no grant covers, else "not found".
Error refusal_of(std::string_view name);

// What the bridge scripts' source names begin with, followed by their file names.
inline constexpr std::string_view kBridgeScriptSourcePrefix = "plotloom-shell/bridge/";

class Bridge {
 public:
  using Logger = std::function<void(std::string_view)>;

  Bridge(std::string invoke_key, std::string app_origin, CommandEnv env, Logger log);

  // The document-start script for the app's top frame in the page's own world
  // (shell/bridge/page_world.js): it defines __SHELL_INTERNALS__ and hands calls to the
  // bridge world through DOM events. No key. `font_families` are the machine's, for the
  // page's font stacks (see shell/gtk/installed_fonts.h).
  std::string page_script(const std::vector<std::string>& font_families = {}) const;

  // The document-start script for the app's top frame in the bridge world
  // (shell/bridge/bridge_world.js): it holds the key
  // and posts each call to the channel as {"key":...,"cmd":...,"args":...,"options":...},
  // the key first so it can be checked before the rest is parsed.
  std::string bridge_world_script() const;

  // Answers one message from the page at `page_uri`, always, as the JSON text
  // {"ok":true,"value":...} or {"ok":false,"error":"..."}; nothing escapes as an exception.
  std::string handle(std::string_view page_uri, std::string_view message) const noexcept;

 private:
  CommandResult answer(std::string_view page_uri, std::string_view message) const;

  std::string invoke_key_;
  std::string app_origin_;
  CommandEnv env_;
  Logger log_;
};

}  // namespace plotloom
