/*
 * Turns page messages into command calls and JSON replies, and builds the two scripts that carry
 * those messages. Both scripts get the same event names and origin, but only the bridge-world one
 * gets the invoke key that each incoming message must then open with. A message passes the key,
 * size, nesting, shape and origin checks in that order before its command is dispatched, and the
 * first failure ends it with an error reply. An outer noexcept layer turns exceptions from that
 * path into replies too.
 */
#include "bridge.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "asset_table.h"

namespace plotloom {
namespace {

using nlohmann::json;

// Both scripts receive these two names through their settings, so the worlds cannot disagree on
// which events to listen for.
constexpr char kCallEvent[] = "plotloom-bridge-call";
constexpr char kReplyEvent[] = "plotloom-bridge-reply";

// A bridge script from shell/bridge/ called with its settings and named after its file for
// the web inspector. WebKit's error stacks call every injected script "user-script:N"; the
// call adds no line before the file's own, so their line numbers are the file's.
std::string script_call(std::string_view file, const json& settings) {
  const AssetTable& scripts = bridge_script_table();
  std::string key = "/";
  key.append(file);
  const auto found = scripts.assets.find(key);
  // The table's keys begin with "/", so "page_world.js" is looked up as "/page_world.js". A miss
  // throws instead of returning an empty script.
  if (found == scripts.assets.end()) {
    throw std::logic_error("the bridge script " + key + " was not embedded");
  }
  Result<std::string> source = decompress_asset(found->second);
  if (!source.ok()) throw std::runtime_error(source.error());
  // The file must hold a single function expression, since it is wrapped as (source)(settings).
  // The line break before the closing parenthesis keeps a line comment at the end of the file from
  // swallowing it.
  std::string call = "(";
  call.append(source.value())
      .append("\n)(")
      .append(settings.dump(-1, ' ', false, json::error_handler_t::replace))
      .append(");\n//# sourceURL=")
      .append(kBridgeScriptSourcePrefix)
      .append(file)
      .append("\n");
  return call;
}

constexpr char kInternalErrorReply[] = R"({"ok":false,"error":"internal error in the shell"})";

std::string reply_text(const CommandResult& result) {
  json reply = result.ok() ? json{{"ok", true}, {"value", result.value()}}
                           : json{{"ok", false}, {"error", result.error()}};
  // Invalid UTF-8 from the page cannot crash the reply.
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

Result<std::string> draw_invoke_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from `filled` until all 16 bytes are there.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{std::string("cannot read the OS random source: ") + std::strerror(errno)};
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // High nibble first: the byte 0xa7 becomes "a7", and zero bytes keep both digits, so the
    // length is fixed at 32.
    key += hex[b >> 4];
    key += hex[b & 15];
  }
  return key;
}

bool keys_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences are gathered without leaving the loop early; only a length mismatch returns at
    // once.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::string origin_of(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const std::size_t authority_end = uri.find_first_of("/?#", scheme_end + 3);
  std::string_view authority = uri.substr(scheme_end + 3, authority_end - (scheme_end + 3));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string origin(uri.substr(0, scheme_end));
  for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin + "://" + std::string(authority);
}

bool nests_deeper_than(std::string_view json_text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : json_text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[1]]" passes and the third "[" of "[[[1]]]" returns true. Whether
      // brackets match is left to the parser.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Error refusal_of(std::string_view name) {
  // A facility's commands are "facility.member" (window.set_title); the table has none.
  const bool facility_form = name.find('.') != std::string_view::npos;
  return Error{"command " + std::string(name) + (facility_form ? " not allowed" : " not found")};
}

Bridge::Bridge(std::string invoke_key, std::string app_origin, CommandEnv env, Logger log)
    : invoke_key_(std::move(invoke_key)),
      app_origin_(std::move(app_origin)),
      env_(std::move(env)),
      log_(std::move(log)) {}

std::string Bridge::page_script(const std::vector<std::string>& font_families) const {
  return script_call("page_world.js", {{"origin", app_origin_},
                                       {"callEvent", kCallEvent},
                                       {"replyEvent", kReplyEvent},
                                       {"fontFamilies", font_families}});
}

std::string Bridge::bridge_world_script() const {
  return script_call("bridge_world.js", {{"origin", app_origin_},
                                         {"channel", kBridgeChannel},
                                         {"key", invoke_key_},
                                         {"callEvent", kCallEvent},
                                         {"replyEvent", kReplyEvent}});
}

std::string Bridge::handle(std::string_view page_uri, std::string_view message) const noexcept {
  // The page's promise waits on this answer: whatever goes wrong becomes an error reply.
  try {
    return reply_text(answer(page_uri, message));
  } catch (const std::exception& e) {
    // Building the detailed reply allocates and can throw as well, so it has its own try before
    // the fixed text is used.
    try {
      return reply_text(Error{std::string("internal error in the shell: ") + e.what()});
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    return kInternalErrorReply;
  } catch (...) {
    return {};  // not even a short string fits in memory; the glue answers for us
  }
}

CommandResult Bridge::answer(std::string_view page_uri, std::string_view message) const {
  // The key first, on the raw text: a message without it costs one comparison.
  const std::string expected_start = "{\"key\":\"" + invoke_key_ + "\"";
  // substr stops at the end of a short message, which then fails on length. The match is byte for
  // byte, so whitespace before the key or another field ahead of it is refused.
  if (!keys_equal(message.substr(0, expected_start.size()), expected_start)) {
    log_("bridge: message with a missing or wrong invoke key refused");
    return Error{"message refused: invalid invoke key"};
  }
  if (message.size() > kMaxBridgeMessageBytes) {
    log_("bridge: oversized message refused");
    return Error{"message refused: larger than " + std::to_string(kMaxBridgeMessageBytes) +
                 " bytes"};
  }
  if (nests_deeper_than(message, kMaxBridgeMessageDepth)) {
    log_("bridge: deeply nested message refused");
    return Error{"message refused: nested deeper than " + std::to_string(kMaxBridgeMessageDepth) +
                 " levels"};
  }
  // With exceptions off, a syntax error yields a discarded value, which is_object rejects. The
  // contains test must precede the lookup, because operator[] on a const json requires the key to
  // exist.
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    log_("bridge: malformed message refused");
    return Error{"malformed bridge message"};
  }
  const std::string cmd = parsed["cmd"].get<std::string>();
  // An exact text comparison: app_origin_ must have the form origin_of produces, with a lower-case
  // scheme and no trailing slash.
  if (origin_of(page_uri) != app_origin_) {
    log_("bridge: message from a foreign page refused");
    return Error{"command " + cmd + " not allowed"};
  }
  // The command table is the page's only grant: a name outside it is refused.
  const json args = parsed.contains("args") ? parsed["args"] : json::object();
  // An empty result means that no command has this name; a command that ran and failed still
  // returns its own error here.
  if (auto result = dispatch_command(env_, cmd, args)) return *result;
  return refusal_of(cmd);
}

}  // namespace plotloom
