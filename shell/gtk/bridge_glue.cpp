#include "bridge_glue.h"

#include <string>

namespace plotloom::gtk {
namespace {

// Said when even the core's answer could not be made: the page's promise still settles.
constexpr const char* kFallbackReply = R"({"ok":false,"error":"internal error in the shell"})";

void reply_with(WebKitScriptMessageReply* reply, JSCValue* message, const char* text) {
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(message), text);
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
}

// Called from C: nothing may unwind through it, and every message gets exactly one reply.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) noexcept {
  const auto& state = *static_cast<const WindowState*>(data);
  try {
    // Only the top frame runs the bridge world, so the view's address is the sender's.
    const char* uri = state.view ? webkit_web_view_get_uri(state.view) : nullptr;
    std::string message;
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      message = text;
      g_free(text);
    }
    const std::string answer = state.bridge.handle(uri ? uri : "", message);
    reply_with(reply, value, answer.empty() ? kFallbackReply : answer.c_str());
  } catch (...) {
    reply_with(reply, value, kFallbackReply);
  }
  return TRUE;
}

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source,
                          const char* const* allow_list, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               allow_list, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                     nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, WindowState& state) {
  // URL patterns carry no port; the scripts' own guards check the exact origin.
  std::string host_origin = state.app_origin;
  const std::size_t host_start = host_origin.find("://") + 3;
  if (const std::size_t colon = host_origin.find(':', host_start); colon != std::string::npos) {
    host_origin.erase(colon);
  }
  const std::string pattern = host_origin + "/*";
  const char* allow_list[] = {pattern.c_str(), nullptr};
  // The bridge world's listener must be in place before the page's first call.
  add_top_frame_script(manager, state.bridge.bridge_world_script(), allow_list, kBridgeWorld);
  add_top_frame_script(manager, state.bridge.page_script(), allow_list, nullptr);

  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &state);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeChannel,
                                                                         kBridgeWorld);
}

}  // namespace plotloom::gtk
