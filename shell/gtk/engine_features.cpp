/*
 * Switches WebKit features on or off by matching identifier strings against the engine's own list,
 * and collects the names that found no match.
 */
#include "engine_features.h"

#include <string_view>

namespace plotloom::gtk {

std::vector<std::string> apply_engine_features(WebKitSettings* settings,
                                               std::span<const EngineFeature> features) {
  // This function owns the list, while the features read from it are borrowed, so it is released
  // after the last one is used.
  WebKitFeatureList* all = webkit_settings_get_all_features();
  std::vector<std::string> unknown;
  for (const EngineFeature& wanted : features) {
    WebKitFeature* found = nullptr;
    for (gsize i = 0; i < webkit_feature_list_get_length(all) && !found; ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (std::string_view(webkit_feature_get_identifier(feature)) == wanted.identifier) {
        found = feature;
      }
    }
    if (found) {
      webkit_settings_set_feature_enabled(settings, found, wanted.enabled);
    } else {
      unknown.emplace_back(wanted.identifier);
    }
  }
  webkit_feature_list_unref(all);
  return unknown;
}

}  // namespace plotloom::gtk
