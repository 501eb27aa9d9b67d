/*
 * Sorts addresses by their origin alone, so paths and queries play no part.
 */
#include "navigation.h"

#include "bridge.h"

namespace plotloom {

bool is_app_page(std::string_view uri, std::string_view app_origin) {
  // Without the emptiness check, an address with no origin would match an empty app_origin.
  return !app_origin.empty() && origin_of(uri) == app_origin;
}

bool belongs_in_browser(std::string_view uri) {
  const std::string origin = origin_of(uri);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.size() > scheme.size() && origin.starts_with(scheme)) return true;
  }
  return false;
}

}  // namespace plotloom
