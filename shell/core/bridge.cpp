#include "bridge.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace plotloom {
namespace {

using nlohmann::json;

constexpr std::string_view kBuiltinFacilities[] = {
    "window", "webview", "event", "path", "menu", "tray", "image", "resources", "app",
};

constexpr char kScriptTemplate[] = R"JS((() => {
  "use strict";
  const origin = @ORIGIN@;
  if (window.location.origin !== origin || window.__SHELL_INTERNALS__ !== undefined) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[@CHANNEL@];
  if (!channel) return;
  const key = @KEY@;
  const post = channel.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const NativePromise = Promise;
  const describe = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  function invoke(cmd, args, options) {
    return new NativePromise((resolve, reject) => {
      let message;
      try {
        // No prototype, so nothing the page adds to Object.prototype (toJSON, getters)
        // ever sees the key.
        message = stringify({ __proto__: null, key, cmd, args: args === undefined ? {} : args,
                              options: options === undefined ? null : options });
        const sent = apply(post, channel, [message]);
        apply(then, sent, [(reply) => {
          let answer;
          try { answer = parse(reply); } catch (e) { reject("malformed reply from the shell"); return; }
          if (answer.ok === true) resolve(answer.value); else reject(String(answer.error));
        }, (e) => reject(describe(e))]);
      } catch (e) {
        reject(describe(e));
      }
    });
  }
  Object.defineProperty(window, "__SHELL_INTERNALS__", {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

void replace_all(std::string& text, std::string_view marker, const std::string& value) {
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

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
    key += hex[b >> 4];
    key += hex[b & 15];
  }
  return key;
}

bool keys_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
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

bool is_builtin_command(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  for (std::string_view facility : kBuiltinFacilities) {
    if (name.substr(0, dot) == facility) return true;
  }
  return false;
}

Bridge::Bridge(std::string invoke_key, std::string app_origin, CommandEnv env, Logger log)
    : invoke_key_(std::move(invoke_key)),
      app_origin_(std::move(app_origin)),
      env_(std::move(env)),
      log_(std::move(log)) {}

std::string Bridge::user_script() const {
  std::string script = kScriptTemplate;
  replace_all(script, "@ORIGIN@", json(app_origin_).dump());
  replace_all(script, "@CHANNEL@", json(kBridgeChannel).dump());
  replace_all(script, "@KEY@", json(invoke_key_).dump());
  return script;
}

std::string Bridge::handle(std::string_view page_uri, std::string_view message) const {
  return reply_text(answer(page_uri, message));
}

CommandResult Bridge::answer(std::string_view page_uri, std::string_view message) const {
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    log_("bridge: malformed message refused");
    return Error{"malformed bridge message"};
  }
  const std::string cmd = parsed["cmd"].get<std::string>();
  const json* key = parsed.contains("key") ? &parsed["key"] : nullptr;
  if (key == nullptr || !key->is_string() || !keys_equal(key->get<std::string>(), invoke_key_)) {
    log_("bridge: message with a missing or wrong invoke key refused");
    return Error{"command " + cmd + " refused: invalid invoke key"};
  }
  if (origin_of(page_uri) != app_origin_) {
    log_("bridge: message from a foreign page refused");
    return Error{"command " + cmd + " not allowed"};
  }
  if (is_builtin_command(cmd)) return Error{"command " + cmd + " not allowed"};
  const json args = parsed.contains("args") ? parsed["args"] : json::object();
  if (auto result = dispatch_command(env_, cmd, args)) return *result;
  return Error{"command " + cmd + " not found"};
}

}  // namespace plotloom
