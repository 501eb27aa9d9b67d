// The engine features the window sets, on a real web view's settings (needs a display).
#include <gtest/gtest.h>

#include <string>

#include "engine_features.h"

namespace plotloom::gtk {
namespace {

// Calls `use` with the engine's feature of that identifier, when the engine has one.
template <typename Use>
void with_feature(const std::string& identifier, Use use) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(all, i);
    if (identifier == webkit_feature_get_identifier(feature)) use(feature);
  }
  webkit_feature_list_unref(all);
}

bool feature_enabled(WebKitSettings* settings, const std::string& identifier) {
  bool enabled = false;
  with_feature(identifier, [&](WebKitFeature* feature) {
    enabled = webkit_settings_get_feature_enabled(settings, feature);
  });
  return enabled;
}

void set_feature(WebKitSettings* settings, const std::string& identifier, bool enabled) {
  with_feature(identifier, [&](WebKitFeature* feature) {
    webkit_settings_set_feature_enabled(settings, feature, enabled);
  });
}

TEST(EngineFeatures, TheWindowsFeaturesTakeHoldAndAnUnknownOneIsReportedNotSet) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  WebKitSettings* settings = webkit_settings_new();
  // Each starts the other way (WebKit's defaults differ between releases: 2.54 already
  // has some of them on), so the test shows the change.
  for (const EngineFeature& feature : kEngineFeatures) {
    set_feature(settings, feature.identifier, !feature.enabled);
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
