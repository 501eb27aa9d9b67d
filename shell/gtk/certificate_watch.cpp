/*
 * Dispatches a DOM event in the page whenever a resource the view loads fails on TLS errors. One
 * handler sees each load start and attaches the other to that resource, so loads begun before the
 * watch is installed go unreported.
 */
#include "certificate_watch.h"

#include <nlohmann/json.hpp>
#include <string>

#include "bridge.h"

namespace plotloom::gtk {
namespace {

void on_certificate_failed(WebKitWebResource* resource, GTlsCertificate*, GTlsCertificateFlags,
                           gpointer view) noexcept {
  // Called from C, so no exception may leave; dump() throws when the address is not valid UTF-8.
  try {
    const char* uri = webkit_web_resource_get_uri(resource);
    const nlohmann::json detail = {{"origin", origin_of(uri ? uri : "")}, {"uri", uri ? uri : ""}};
    const std::string script = std::string("window.dispatchEvent(new CustomEvent(\"") +
                               kCertificateFailureEvent + "\", { detail: " + detail.dump() +
                               " }));";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  } catch (...) {
    g_warning("could not tell the page about a certificate failure");
  }
}

void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                              gpointer) {
  // Tied to the view's lifetime: the handler is dropped with the view, even if the resource lives
  // on.
  g_signal_connect_object(resource, "failed-with-tls-errors", G_CALLBACK(on_certificate_failed),
                          view, G_CONNECT_DEFAULT);
}

}  // namespace

void watch_certificate_failures(WebKitWebView* view) {
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), nullptr);
}

}  // namespace plotloom::gtk
