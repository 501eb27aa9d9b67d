/*
 * Carries calls from the page to the shell's commands and back as JSON text. Of the two scripts
 * built here, the page's turns a call into a DOM event, and the bridge world's adds the invoke key
 * and posts it on. handle passes the message to answer, which checks key, size, depth, shape and
 * origin in that order before dispatching, and wraps the outcome as a reply. The script and the
 * check use the same stored key and origin.
 */
#include "bridge.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace plotloom {
namespace {

using nlohmann::json;

// is_builtin_command refuses names under these prefixes before dispatch, so a command of our own
// named this way could not be reached.
constexpr std::string_view kBuiltinFacilities[] = {
    "window", "webview", "event", "path", "menu", "tray", "image", "resources", "app",
};

// The page's own world: defines the bridge object. Calls cross to the bridge world as DOM
// events carrying JSON text (only text crosses worlds unchanged); the bridge world takes a
// call by cancelling its event, so a call nobody takes is rejected at once, not left hanging.
constexpr char kPageScriptTemplate[] = R"JS((() => {
  "use strict";
  const origin = @ORIGIN@;
  if (window.location.origin !== origin || window.__SHELL_INTERNALS__ !== undefined) return;
  const root = document;
  const apply = Reflect.apply;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const NativeCustomEvent = CustomEvent;
  const NativePromise = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const pending = new Map();
  const { get: mapGet, set: mapSet, delete: mapDelete } = Map.prototype;
  const describe = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  let lastId = 0;
  apply(listen, root, [@REPLY@, (event) => {
    let answer;
    try { answer = parse(event.detail); } catch (e) { return; }
    const settle = answer !== null && typeof answer === "object" ? apply(mapGet, pending, [answer.id]) : undefined;
    if (settle === undefined) return;
    apply(mapDelete, pending, [answer.id]);
    settle(answer.reply);
  }]);
  function invoke(cmd, args, options) {
    return new NativePromise((resolve, reject) => {
      const id = ++lastId;
      try {
        const call = stringify({ __proto__: null, id, cmd, args: args === undefined ? {} : args,
                                 options: options === undefined ? null : options });
        apply(mapSet, pending, [id, (reply) => {
          let answer;
          try { answer = parse(reply); } catch (e) { reject("malformed reply from the shell"); return; }
          if (answer.ok === true) resolve(answer.value); else reject(String(answer.error));
        }]);
        const event = new NativeCustomEvent(@CALL@, { detail: call, cancelable: true });
        if (apply(dispatch, root, [event])) {
          apply(mapDelete, pending, [id]);
          reject("the shell's bridge is not available");
        }
      } catch (e) {
        apply(mapDelete, pending, [id]);
        reject(describe(e));
      }
    });
  }
  // What must happen before the program ends (a pending save): the shell runs beforeQuit
  // on every way of closing or quitting and ends once it settles, or after its own limit.
  const quitHandlers = new Set();
  const { add: setAdd, delete: setDelete, forEach: setForEach } = Set.prototype;
  function onBeforeQuit(handler) {
    if (typeof handler !== "function") throw new TypeError("onBeforeQuit takes a function");
    apply(setAdd, quitHandlers, [handler]);
    return () => { apply(setDelete, quitHandlers, [handler]); };
  }
  function beforeQuit() {
    const runs = [];
    apply(setForEach, quitHandlers, [(handler) => {
      runs.push(new NativePromise((resolve) => resolve(handler())).then(() => {}, () => {}));
    }]);
    return NativePromise.all(runs).then(() => true);
  }
  Object.defineProperty(window, "__SHELL_INTERNALS__", {
    value: Object.freeze({ invoke, onBeforeQuit, beforeQuit }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// The bridge world: page scripts never run here, so its built-ins are its own and the key
// in this closure is out of their reach.
constexpr char kBridgeWorldScriptTemplate[] = R"JS((() => {
  "use strict";
  const origin = @ORIGIN@;
  if (window.location.origin !== origin) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[@CHANNEL@];
  if (!channel) return;
  const key = @KEY@;
  const describe = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  const failure = (e) => JSON.stringify({ ok: false, error: describe(e) });
  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent(@REPLY@, { detail: JSON.stringify({ id, reply }) }));
  document.addEventListener(@CALL@, (event) => {
    if (typeof event.detail !== "string") return;
    let call;
    try { call = JSON.parse(event.detail); } catch (e) { return; }
    if (call === null || typeof call !== "object") return;
    event.preventDefault();
    const id = call.id;
    let message;
    try {
      message = JSON.stringify({ key, cmd: call.cmd, args: call.args, options: call.options });
    } catch (e) {
      answer(id, failure(e));
      return;
    }
    channel.postMessage(message).then((reply) => answer(id, reply), (e) => answer(id, failure(e)));
  });
})();
)JS";

// Both templates must be filled from the same two names, or the page's side and the bridge world's
// side never meet.
constexpr char kCallEvent[] = "plotloom-bridge-call";
constexpr char kReplyEvent[] = "plotloom-bridge-reply";

// The search resumes after the inserted value, so a value that contains the marker is not expanded
// again and cannot keep the loop running. The marker must not be empty.
void replace_all(std::string& text, std::string_view marker, const std::string& value) {
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

constexpr char kInternalErrorReply[] = R"({"ok":false,"error":"internal error in the shell"})";

std::string reply_text(const CommandResult& result) {
  json reply = result.ok() ? json{{"ok", true}, {"value", result.value()}}
                           : json{{"ok", false}, {"error", result.error()}};
  // Invalid UTF-8 from the page cannot crash the reply.
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// Sixteen random bytes become 32 lowercase hex digits, so 0xa7 gives "a7". Hex needs no escaping
// in JSON, which lets answer compare the key against the raw message text.
Result<std::string> draw_invoke_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal; filled keeps count
  // of what has arrived, and only the rest is asked for again.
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

// Goes through all the bytes even after a difference, so the time taken does not show where the
// first mismatch lies. Only unequal lengths return early.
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

// A flat scan that counts open brackets, so depth is bounded before a JSON tree is built. Brackets
// inside strings do not count: with limit 1, [[1]] is too deep and ["[["] is not.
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
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Compares only what stands before the first dot: "window.close" is builtin, "window" and
// "windows.close" are not.
bool is_builtin_command(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  for (std::string_view facility : kBuiltinFacilities) {
    if (name.substr(0, dot) == facility) return true;
  }
  return false;
}

// app_origin must have the form origin_of returns, with a lower-case scheme and no closing slash,
// because answer compares the two as plain text.
Bridge::Bridge(std::string invoke_key, std::string app_origin, CommandEnv env, Logger log)
    : invoke_key_(std::move(invoke_key)),
      app_origin_(std::move(app_origin)),
      env_(std::move(env)),
      log_(std::move(log)) {}

// Values go in as JSON dumps, which bring their own quotes and escapes and so stand in the script
// as string literals.
std::string Bridge::page_script() const {
  std::string script = kPageScriptTemplate;
  replace_all(script, "@ORIGIN@", json(app_origin_).dump());
  replace_all(script, "@CALL@", json(kCallEvent).dump());
  replace_all(script, "@REPLY@", json(kReplyEvent).dump());
  return script;
}

// The result holds the invoke key in plain text, so it belongs in the bridge world only, not in
// the page's own.
std::string Bridge::bridge_world_script() const {
  std::string script = kBridgeWorldScriptTemplate;
  replace_all(script, "@ORIGIN@", json(app_origin_).dump());
  replace_all(script, "@CHANNEL@", json(kBridgeChannel).dump());
  replace_all(script, "@CALL@", json(kCallEvent).dump());
  replace_all(script, "@REPLY@", json(kReplyEvent).dump());
  replace_all(script, "@KEY@", json(invoke_key_).dump());
  return script;
}

// An exception leaving a noexcept function would end the process, hence the nested attempts:
// building the error text can itself throw when memory is short, and the fixed reply needs no JSON
// building.
std::string Bridge::handle(std::string_view page_uri, std::string_view message) const noexcept {
  // The page's promise waits on this answer: whatever goes wrong becomes an error reply.
  try {
    return reply_text(answer(page_uri, message));
  } catch (const std::exception& e) {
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
  // The bridge world's script writes key as the first property, without spaces, and this prefix
  // depends on that order. A message shorter than the prefix fails on length.
  if (!keys_equal(message.substr(0, expected_start.size()), expected_start)) {
    log_("bridge: message with a missing or wrong invoke key refused");
    return Error{"message refused: invalid invoke key"};
  }
  // Size and depth come before the parse, so the parser only meets bounded input.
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
  // With exceptions off, bad JSON yields a discarded value, for which is_object is false. contains
  // must come before the lookup, since [] on a const object needs the key to exist.
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    log_("bridge: malformed message refused");
    return Error{"malformed bridge message"};
  }
  const std::string cmd = parsed["cmd"].get<std::string>();
  // The origin comes from the caller's page_uri, not from the message, and is tested after parsing
  // so that the refusal can name the command.
  if (origin_of(page_uri) != app_origin_) {
    log_("bridge: message from a foreign page refused");
    return Error{"command " + cmd + " not allowed"};
  }
  if (is_builtin_command(cmd)) return Error{"command " + cmd + " not allowed"};
  // JSON.stringify drops an undefined args, so a missing one counts as an empty object; a present
  // one is passed on whatever its type.
  const json args = parsed.contains("args") ? parsed["args"] : json::object();
  if (auto result = dispatch_command(env_, cmd, args)) return *result;
  return Error{"command " + cmd + " not found"};
}

}  // namespace plotloom
