// Tells the page when one of its loads failed because the server's certificate was not
// valid: the page's own request learns only that the load failed, not why.
#pragma once

#include <webkit2/webkit2.h>

namespace plotloom::gtk {

// The DOM event dispatched on the page's window, with detail {origin, uri}.
inline constexpr const char* kCertificateFailureEvent = "plotloom-certificate-invalid";

void watch_certificate_failures(WebKitWebView* view);

}  // namespace plotloom::gtk
