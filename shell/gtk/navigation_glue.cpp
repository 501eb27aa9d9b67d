#include "navigation_glue.h"

#include "navigation.h"

namespace plotloom::gtk {
namespace {

void open_in_browser(const WindowState& state, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(state.window, uri, GDK_CURRENT_TIME, &error)) {
    g_debug("cannot hand %s to the browser: %s", uri, error ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

const char* request_uri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& state = *static_cast<const WindowState*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // There is one window: a web link meant for a new one goes to the browser.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = request_uri(webkit_navigation_action_get_request(action));
      if (belongs_in_browser(uri) && !is_app_page(uri, state.app_origin)) {
        open_in_browser(state, uri);
      }
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // A web link the user clicked goes to the browser (the request is never made here).
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = request_uri(webkit_navigation_action_get_request(action));
      if (webkit_navigation_action_get_navigation_type(action) ==
              WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
          belongs_in_browser(uri) && !is_app_page(uri, state.app_origin)) {
        open_in_browser(state, uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Only here does WebKit say whether the load is the main frame's own document: any
      // other origin (a web page, blob:, data:, about:) never replaces the app.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const char* uri = request_uri(webkit_response_policy_decision_get_request(response));
      if (is_app_page(uri, state.app_origin)) return FALSE;
      g_debug("main frame kept from leaving the app for %s", uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void install_navigation_policy(WebKitWebView* view, WindowState& state) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
}

}  // namespace plotloom::gtk
