// The engine features the window sets, on a real web view's settings (needs a display).
#include <gtest/gtest.h>

#include <string>

#include "engine_features.h"

namespace plotloom::gtk {
namespace {

bool feature_enabled(WebKitSettings* settings, const std::string& identifier) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  bool enabled = false;
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(all, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      enabled = webkit_settings_get_feature_enabled(settings, feature);
    }
  }
  webkit_feature_list_unref(all);
  return enabled;
}

TEST(EngineFeatures, TheWindowsFeaturesTakeHoldAndAnUnknownOneIsReportedNotSet) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  WebKitSettings* settings = webkit_settings_new();
  // Each is WebKit's default first, so the test shows the change.
  for (const EngineFeature& feature : kEngineFeatures) {
    ASSERT_NE(feature_enabled(settings, feature.identifier), feature.enabled) << feature.identifier;
  }

  EXPECT_TRUE(apply_engine_features(settings, kEngineFeatures).empty());
  for (const EngineFeature& feature : kEngineFeatures) {
    EXPECT_EQ(feature_enabled(settings, feature.identifier), feature.enabled) << feature.identifier;
  }

  const EngineFeature unknown[] = {{"NoSuchFeatureAnywhere", true}};
  EXPECT_EQ(apply_engine_features(settings, unknown),
            std::vector<std::string>{"NoSuchFeatureAnywhere"});
  g_object_unref(settings);
}

}  // namespace
}  // namespace plotloom::gtk
