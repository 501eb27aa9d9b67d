/*
 * Asks fontconfig for the family names of its fonts and returns them as one sorted list without
 * repeats.
 */
#include "installed_fonts.h"

#include <algorithm>
#include <memory>

namespace plotloom::gtk {

std::vector<std::string> installed_font_families(FcConfig* config) {
  // A pattern without properties matches every font.
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> any(FcPatternCreate(), FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> family(
      FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
  if (!any || !family) return {};
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(config, any.get(), family.get()), FcFontSetDestroy);
  if (!fonts) return {};
  std::vector<std::string> names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    // One font can carry several family names: n climbs from 0 until there is no match.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
         ++n) {
      names.emplace_back(reinterpret_cast<const char*>(name));
    }
  }
  // unique() drops only equal neighbours, so sorting has to come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace plotloom::gtk
