#include "installed_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "temp_folder.h"

namespace plotloom::gtk {
namespace {

namespace fs = std::filesystem;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// A configuration that knows only the fonts copied into `folder`, none of the machine's.
std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config_of(const fs::path& folder) {
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcConfigCreate(), FcConfigDestroy);
  const std::string text = "<fontconfig><dir>" + folder.string() + "</dir><cachedir>" +
                           (folder / "cache").string() + "</cachedir></fontconfig>";
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
      config.get(), reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
  EXPECT_TRUE(FcConfigBuildFonts(config.get()));
  return config;
}

TEST(InstalledFonts, ListsEveryNameOfEveryFontOnce) {
  testing::TempFolder folder;
  // Two styles of one family, and a font that answers to a second family name as well.
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-ExtraLight.ttf",
                           "DejaVuSansMono.ttf"}) {
    fs::copy_file(kDejaVu / file, folder.path() / file);
  }
  EXPECT_EQ(installed_font_families(config_of(folder.path()).get()),
            (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Light", "DejaVu Sans Mono"}));
}

TEST(InstalledFonts, ANoFontMachineListsNothing) {
  testing::TempFolder folder;
  EXPECT_TRUE(installed_font_families(config_of(folder.path()).get()).empty());
}

}  // namespace
}  // namespace plotloom::gtk
