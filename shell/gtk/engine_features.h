// Engine features the window sets away from WebKit's defaults, and why.
#pragma once

#include <webkit2/webkit2.h>

#include <span>
#include <string>
#include <vector>

namespace plotloom::gtk {

struct EngineFeature {
  const char* identifier;  // as webkit_feature_get_identifier() names it
  bool enabled;
};

// Overflow areas scrolled on the main thread: with async overflow scrolling every scrolling
// pane (episode tree, middle pane, inspector, script editor) is a layer of its own, and on a
// software-rendered desktop each frame composites all of them — a blinking caret then cost
// four to twenty times what it costs on a plain page. Painted into the page's own layer, a
// blink redraws the caret alone.
// The compositor redraws only what changed since its last frame, each changed part on its own.
// By default it redraws the whole window on every frame; with the parts joined it redraws their
// bounding box, and a running job's four small animations (tree dot, board card, inspector and
// dock spinners) sit near the window's four edges, so that box was most of the window. On a
// software-rendered desktop GL composites on the CPU at the display's rate. These two serve
// the composited path only (a window drawn without compositing ignores them) and still pay
// there: the minimal window with them costs about 0.6× its CPU without them for the same four
// animations (make bench's energy step).
inline constexpr EngineFeature kEngineFeatures[] = {
    {"AsyncOverflowScrolling", false},
    {"UseDamagingInformationForCompositing", true},
    {"UnifyDamagedRegions", false},
};

// Sets each feature the engine knows; answers the identifiers it does not know (a later
// WebKitGTK may drop one), which are left alone.
std::vector<std::string> apply_engine_features(WebKitSettings* settings,
                                               std::span<const EngineFeature> features);

}  // namespace plotloom::gtk
