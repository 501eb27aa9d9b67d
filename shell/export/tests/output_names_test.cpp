/*
 * Checks how titles and ids become export file names, and how a file next to an export gets its
 * name by a change of extension.
 */
#include "output_names.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

// Leading dots are dropped and separators become underscores, so ..\..\etc ends as _.._etc. A
// leading hyphen is replaced too, as a command would read it as an option.
TEST(OutputNames, MakesOneSafeFileNameOfATitle) {
  struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"重生之复仇千金", "重生之复仇千金"},
      {"她/他的 秘密", "她_他的 秘密"},
      {"..\\..\\etc", "_.._etc"},
      {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"  第一季\t（上）\n ", "第一季 （上）"},
      {"-rf 复仇", "_rf 复仇"},
      {"...", ""},
      {"", ""},
      {"\x01\x7f", "__"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.title), c.name) << c.title;
}

// The limit is in bytes: three characters take 9 of 10, and a fourth would need 12. In the second
// case the cut leaves "ab " and the space is then trimmed.
TEST(OutputNames, CutsLongTitlesAtWholeCharacters) {
  std::string title;
  for (int i = 0; i < 100; ++i) title += "长";  // 3 bytes each
  const std::string name = safe_file_name(title, 10);
  EXPECT_EQ(name, "长长长");
  EXPECT_EQ(safe_file_name("ab 长", 4), "ab") << "no trailing space after the cut";
}

TEST(OutputNames, NamesEachExportByTitleAndEpisode) {
  EXPECT_EQ(default_output_name("重生之复仇千金", "12", 3, "storyboard", ".pdf"),
            "重生之复仇千金-ep3-storyboard.pdf");
  EXPECT_EQ(default_output_name("重生之复仇千金", "12", std::nullopt, "screenplay", ".pdf"),
            "重生之复仇千金-screenplay.pdf");
  EXPECT_EQ(default_output_name("a/b", "12", 1, "animatic", ".mp4"), "a_b-ep1-animatic.mp4");
  EXPECT_EQ(default_output_name(" .. ", "12", 3, "storyboard", ".pdf"), "12-ep3-storyboard.pdf")
      << "a title with nothing usable falls back to the drama id";
}

// Only the last extension of the file name is replaced. A dot in a folder name or at the start of
// the name does not begin an extension, so .srt is added there.
TEST(OutputNames, SiblingFilesKeepTheFolderAndStem) {
  struct {
    const char* path;
    const char* srt;
  } sidecars[] = {{"12-ep3-animatic.mp4", "12-ep3-animatic.srt"},
                  {"out/cut.v2.mp4", "out/cut.v2.srt"},
                  {"cut", "cut.srt"},
                  {"my.dir/cut", "my.dir/cut.srt"},
                  {"dir/.hidden", "dir/.hidden.srt"}};
  for (const auto& s : sidecars) EXPECT_EQ(srt_path(s.path), s.srt);
  EXPECT_EQ(sibling_path("a/重生-ep1.xml", ".otio"), "a/重生-ep1.otio");
}

}  // namespace
}  // namespace plotloom::exporter
