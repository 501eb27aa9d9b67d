#include "arguments.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

Result<Command> parse(std::initializer_list<const char*> words) {
  return parse_arguments(std::vector<std::string>(words.begin(), words.end()));
}

TEST(Arguments, ReadsEachCommand) {
  ASSERT_TRUE(parse({"list"}).ok());
  EXPECT_TRUE(std::holds_alternative<ListCommand>(parse({"list"}).value()));
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse({"--help"}).value()));

  const auto whole = parse({"screenplay", "12", "--format", "fountain"});
  ASSERT_TRUE(whole.ok()) << whole.error();
  const auto& all = std::get<ScreenplayCommand>(whole.value());
  EXPECT_EQ(all.drama, "12");
  EXPECT_FALSE(all.episode.has_value());
  EXPECT_EQ(all.format, Format::Fountain);
  EXPECT_EQ(all.output, "");

  const auto one = parse({"screenplay", "--episode=3", "-o", "-", "12", "--format=pdf"});
  ASSERT_TRUE(one.ok()) << one.error();
  const auto& single = std::get<ScreenplayCommand>(one.value());
  EXPECT_EQ(single.episode, 3);
  EXPECT_EQ(single.format, Format::Pdf);
  EXPECT_EQ(single.output, "-");

  const auto board = parse({"storyboard", "7", "--episode", "2", "--output", "b.pdf"});
  ASSERT_TRUE(board.ok()) << board.error();
  const auto& storyboard = std::get<StoryboardCommand>(board.value());
  EXPECT_EQ(storyboard.drama, "7");
  EXPECT_EQ(storyboard.episode, 2);
  EXPECT_EQ(storyboard.output, "b.pdf");
}

TEST(Arguments, RefusesWithAReason) {
  struct {
    std::initializer_list<const char*> words;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"export"}, "unknown command export"},
      {{"list", "12"}, "list takes no arguments"},
      {{"screenplay", "12"}, "--format"},
      {{"screenplay", "12", "--format", "docx"}, "fountain or pdf"},
      {{"screenplay", "--format", "pdf"}, "exactly one DRAMA"},
      {{"screenplay", "1", "2", "--format", "pdf"}, "exactly one DRAMA"},
      {{"screenplay", "../x", "--format", "pdf"}, "not a drama id"},
      {{"screenplay", "1?a=b", "--format", "pdf"}, "not a drama id"},
      {{"screenplay", "1", "--format", "pdf", "--episode", "0"}, "whole number"},
      {{"screenplay", "1", "--format", "pdf", "--episode", "2x"}, "whole number"},
      {{"screenplay", "1", "--format", "pdf", "-o"}, "needs a value"},
      {{"screenplay", "1", "--format", "pdf", "-o", ""}, "file name"},
      {{"screenplay", "1", "--format", "pdf", "--format", "pdf"}, "twice"},
      {{"screenplay", "1", "--format", "pdf", "--quiet"}, "unknown option --quiet"},
      {{"storyboard", "1"}, "--episode N"},
      {{"storyboard", "1", "--episode", "1", "--format", "pdf"}, "always a PDF"},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.words);
    ASSERT_FALSE(result.ok()) << c.reason;
    EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
  }
}

TEST(Arguments, DefaultPdfNames) {
  EXPECT_EQ(default_pdf_name("12", "screenplay", std::nullopt), "12-screenplay.pdf");
  EXPECT_EQ(default_pdf_name("12", "storyboard", 3), "12-ep3-storyboard.pdf");
}

}  // namespace
}  // namespace plotloom::exporter
