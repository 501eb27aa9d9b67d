#include "bridge_glue.h"

#include <string>

namespace plotloom::gtk {
namespace {

constexpr const char* kViewKey = "plotloom-bridge-view";

gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  const auto& bridge = *static_cast<const Bridge*>(data);
  auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(manager), kViewKey));
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;

  std::string message;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = text;
    g_free(text);
  }
  const std::string answer = bridge.handle(uri ? uri : "", message);
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, const Bridge& bridge,
                    const std::string& app_origin) {
  // URL patterns carry no port; the script's own guard checks the exact origin.
  std::string host_origin = app_origin;
  const std::size_t host_start = host_origin.find("://") + 3;
  if (const std::size_t colon = host_origin.find(':', host_start); colon != std::string::npos) {
    host_origin.erase(colon);
  }
  const std::string pattern = host_origin + "/*";
  const char* allow_list[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge.user_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), const_cast<Bridge*>(&bridge));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeChannel,
                                                                         nullptr);
}

void attach_bridge_view(WebKitUserContentManager* manager, WebKitWebView* view) {
  g_object_set_data(G_OBJECT(manager), kViewKey, view);
}

}  // namespace plotloom::gtk
