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
  // The monospace font is given a second family name as it is read, as some fonts carry.
  const std::string text =
      "<fontconfig><dir>" + folder.string() + "</dir><cachedir>" + (folder / "cache").string() +
      "</cachedir><match target=\"scan\"><test name=\"family\"><string>DejaVu Sans Mono</string>"
      "</test><edit name=\"family\" mode=\"append\"><string>Second Name</string></edit></match>"
      "</fontconfig>";
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
      config.get(), reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
  EXPECT_TRUE(FcConfigBuildFonts(config.get()));
  return config;
}

TEST(InstalledFonts, ListsEveryNameOfEveryFontOnce) {
  testing::TempFolder folder;
  // Two styles of one family, and a font that answers to a second family name as well (files
  // of fonts-dejavu-core, on every Debian release).
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"}) {
    fs::copy_file(kDejaVu / file, folder.path() / file);
  }
  EXPECT_EQ(installed_font_families(config_of(folder.path()).get()),
            (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "Second Name"}));
}

TEST(InstalledFonts, ANoFontMachineListsNothing) {
  testing::TempFolder folder;
  EXPECT_TRUE(installed_font_families(config_of(folder.path()).get()).empty());
}

}  // namespace
}  // namespace plotloom::gtk
