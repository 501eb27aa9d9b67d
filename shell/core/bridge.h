// The page's way to the native commands: the script that defines __SHELL_INTERNALS__ in the
// app's own pages, and the checks every message passes before a command runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands.h"

namespace plotloom {

// Name of the web view's message channel the bridge script posts to.
inline constexpr const char* kBridgeChannel = "plotloomBridge";

// 128 bits from the OS random source, as 32 lower-case hex digits.
Result<std::string> draw_invoke_key();

// Compares in time independent of where the texts differ.
bool keys_equal(std::string_view a, std::string_view b);

// "scheme://host[:port]" of an absolute URI; empty when it has none.
std::string origin_of(std::string_view uri);

// Names of the shell's built-in facilities ("window.set_title", ...): never granted.
bool is_builtin_command(std::string_view name);

class Bridge {
 public:
  using Logger = std::function<void(std::string_view)>;

  Bridge(std::string invoke_key, std::string app_origin, CommandEnv env, Logger log);

  // The document-start script for the app's own frames; the key lives only in its closure.
  std::string user_script() const;

  // Answers one message from the page at `page_uri`, always, as the JSON text
  // {"ok":true,"value":...} or {"ok":false,"error":"..."}.
  std::string handle(std::string_view page_uri, std::string_view message) const;

 private:
  CommandResult answer(std::string_view page_uri, std::string_view message) const;

  std::string invoke_key_;
  std::string app_origin_;
  CommandEnv env_;
  Logger log_;
};

}  // namespace plotloom
