/*
 * Serves the embedded assets to WebKit through a custom URI scheme. Each request's path is looked
 * up in the table, the asset is decompressed, and the request finishes with either a 200 response
 * or a not-found error. The handler keeps only the table's address, so the table must outlive the
 * context's use of it.
 */
#include "scheme_handler.h"

#include <gio/gio.h>

namespace plotloom::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& table = *static_cast<const AssetTable*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto found = lookup_asset(table, path ? path : "");
  if (!found) return fail(request, "no entry page in the embedded assets");
  if (found->missed) g_debug("no asset for %s; answering the entry page", path ? path : "");

  // Relies on lookup_asset answering a key that is present in the table.
  auto bytes = decompress_asset(table.assets.find(found->key)->second);
  if (!bytes.ok()) return fail(request, bytes.error());

  // WebKit reads the stream after this function returns, so the body moves to the heap and the
  // GBytes deletes it with its last reference.
  auto* body = new std::string(std::move(bytes.value()));
  GBytes* gbytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
  // A missed path also gets 200, with the content type of the entry page served in its place.
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type_for(found->key).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const char* scheme, const AssetTable& table) {
  webkit_web_context_register_uri_scheme(context, scheme, on_request,
                                         const_cast<AssetTable*>(&table), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace plotloom::gtk
