#include "bridge_glue.h"

#include <memory>
#include <string>

#include "command_worker.h"
#include "installed_fonts.h"

namespace plotloom::gtk {
namespace {

// Said when even the core's answer could not be made: the page's promise still settles.
constexpr const char* kFallbackReply = R"({"ok":false,"error":"internal error in the shell"})";

// Every command touches the disk, so all of them run here, off the main loop, in the order
// the page sent them. It lives until the process ends: `finish_bridge_commands` waits for
// it at quit, and a job still stuck on a dead disk then must not hold up the exit.
CommandWorker& worker() {
  static auto* const worker = new CommandWorker();
  return *worker;
}

// What the message handler needs: the window's state for the sender's address, and the
// bridge shared with the worker's jobs, which may outlive the window.
struct Glue {
  const WindowState* state;
  std::shared_ptr<const Bridge> bridge;
};

// One message's way back to the page, made on the worker and sent from the main loop: the
// page hears the answer only once the command is done, its bytes on disk.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCValue* message;  // held for its JavaScript context, which the answer is made in
  std::string answer;
};

void reply_with(WebKitScriptMessageReply* reply, JSCValue* message, const char* text) {
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(message), text);
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
}

gboolean send_reply(gpointer data) noexcept {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  reply_with(pending->reply, pending->message,
             pending->answer.empty() ? kFallbackReply : pending->answer.c_str());
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->message);
  return G_SOURCE_REMOVE;
}

// Called from C: nothing may unwind through it, and every message gets exactly one reply.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) noexcept {
  const auto& glue = *static_cast<const Glue*>(data);
  try {
    // Only the top frame runs the bridge world, so the view's address is the sender's.
    const char* uri = glue.state->view ? webkit_web_view_get_uri(glue.state->view) : nullptr;
    std::string message;
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      message = text;
      g_free(text);
    }
    auto pending = std::make_unique<PendingReply>(
        PendingReply{webkit_script_message_reply_ref(reply), JSC_VALUE(g_object_ref(value)), {}});
    worker().post([bridge = glue.bridge, page = std::string(uri ? uri : ""),
                   message = std::move(message), pending = pending.get()] {
      try {
        pending->answer = bridge->handle(page, message);
      } catch (...) {
        // the fallback reply goes instead
      }
      g_idle_add(send_reply, pending);
    });
    pending.release();  // the job owns it now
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
  add_top_frame_script(manager, state.bridge.page_script(installed_font_families()), allow_list,
                       nullptr);

  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  auto* glue = new Glue{&state, std::make_shared<const Bridge>(state.bridge)};
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), glue,
      [](gpointer data, GClosure*) { delete static_cast<Glue*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeChannel,
                                                                         kBridgeWorld);
}

bool finish_bridge_commands(std::chrono::steady_clock::time_point deadline) {
  return worker().finish_by(deadline);
}

}  // namespace plotloom::gtk
