/*
 * Tests parse_arguments on command lines given as plain words. Accepted lines are opened with
 * std::get on the Command variant and checked field by field, defaults included; refused lines are
 * checked by a fragment of their error. The parse helper is the one way in for all of them.
 */
#include "arguments.h"

#include <gtest/gtest.h>

namespace plotloom::exporter {
namespace {

// Turns the literals into the vector of strings the parser takes. The words begin with the command
// itself, with no program name before it.
Result<Command> parse(std::initializer_list<const char*> words) {
  return parse_arguments(std::vector<std::string>(words.begin(), words.end()));
}

// std::get throws if the variant holds another command, so each call also checks which command was
// recognised. The ASSERT before it stops the test with the parser's error, rather than asking a
// failed result for its value.
TEST(Arguments, ReadsEachCommand) {
  ASSERT_TRUE(parse({"list"}).ok());
  EXPECT_TRUE(std::holds_alternative<ListCommand>(parse({"list"}).value()));
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse({"--help"}).value()));

  const auto whole = parse({"screenplay", "12", "--format", "fountain"});
  ASSERT_TRUE(whole.ok()) << whole.error();
  const auto& all = std::get<ScreenplayCommand>(whole.value());
  EXPECT_EQ(all.drama, "12");
  // An episode left out is an empty optional, while an output left out is an empty string.
  EXPECT_FALSE(all.episode.has_value());
  EXPECT_EQ(all.format, Format::Fountain);
  EXPECT_EQ(all.output, "");

  // Mixes both ways of giving a value, "--episode=3" and "-o -", and puts the drama after some
  // options. The lone "-" must be read as the value of -o, not as another option.
  const auto one = parse({"screenplay", "--episode=3", "-o", "-", "12", "--format=pdf"});
  ASSERT_TRUE(one.ok()) << one.error();
  const auto& single = std::get<ScreenplayCommand>(one.value());
  EXPECT_EQ(single.episode, 3);
  EXPECT_EQ(single.format, Format::Pdf);
  EXPECT_EQ(single.output, "-");

  // --output is the long form of -o and fills the same field.
  const auto board = parse({"storyboard", "7", "--episode", "2", "--output", "b.pdf"});
  ASSERT_TRUE(board.ok()) << board.error();
  const auto& storyboard = std::get<StoryboardCommand>(board.value());
  EXPECT_EQ(storyboard.drama, "7");
  EXPECT_EQ(storyboard.episode, 2);
  EXPECT_EQ(storyboard.output, "b.pdf");

  // Neither --size nor --captions is given, so these are the defaults: 720p with burnt-in
  // captions.
  const auto plain = parse({"animatic", "7", "--episode", "2"});
  ASSERT_TRUE(plain.ok()) << plain.error();
  const auto& defaults = std::get<AnimaticCommand>(plain.value());
  EXPECT_EQ(defaults.episode, 2);
  EXPECT_EQ(defaults.size, VideoSize::Hd720);
  EXPECT_EQ(defaults.captions, Captions::Burn);

  const auto full =
      parse({"animatic", "7", "--episode=2", "--size", "1080p", "--captions=both", "-o", "a.mp4"});
  ASSERT_TRUE(full.ok()) << full.error();
  const auto& animatic = std::get<AnimaticCommand>(full.value());
  EXPECT_EQ(animatic.size, VideoSize::Hd1080);
  EXPECT_EQ(animatic.captions, Captions::Both);
  EXPECT_EQ(animatic.output, "a.mp4");
  // The enum is compared within the same expression, while the temporary result that holds it is
  // still alive.
  EXPECT_EQ(std::get<AnimaticCommand>(
                parse({"animatic", "7", "--episode", "1", "--captions", "srt"}).value())
                .captions,
            Captions::Srt);
}

// Several rows differ by one detail to pin down which rule answers. A final "-o" lacks a value,
// but "-o" with an empty word has one that is no file name. Episodes "0" and "2x" both fail as
// whole numbers, so zero is refused like trailing letters. "--yes" with "-y" counts as the same
// option twice. "../x" and "1?a=b" are refused as drama ids, so path and query characters do not
// get through.
TEST(Arguments, RefusesWithAReason) {
  // reason need only occur somewhere in the message, so the wording around it can change without
  // breaking a row. The first row has no words at all.
  struct {
    std::initializer_list<const char*> words;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"export"}, "unknown command export"},
      {{"list", "12"}, "list takes no arguments"},
      {{"screenplay", "12"}, "--format"},
      {{"screenplay", "12", "--format", "docx"}, "fountain, fdx or pdf"},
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
      {{"storyboard", "1", "--episode", "1", "--size", "720p"}, "storyboard takes no --size"},
      {{"screenplay", "1", "--format", "pdf", "--captions", "srt"},
       "screenplay takes no --captions"},
      {{"screenplay", "1", "--format", "pdf", "--yes"}, "screenplay takes no --yes"},
      {{"animatic", "1", "--episode", "1", "--verbose=yes"}, "takes no value"},
      {{"import"}, "needs a FILE"},
      {{"import", "a.fountain", "--episode", "2"}, "import takes no --episode"},
      {{"import", "a.fountain", "--title"}, "needs a value"},
      {{"import", "a.fountain", "--yes", "-y"}, "twice"},
      {{"animatic", "1"}, "--episode N"},
      {{"animatic", "1", "--episode", "1", "--format", "pdf"}, "always an MP4"},
      {{"animatic", "1", "--episode", "1", "--size", "4k"}, "720p or 1080p"},
      {{"animatic", "1", "--episode", "1", "--captions", "none"}, "burn, srt or both"},
      {{"animatic", "1", "--episode", "1", "-o", "a.webm"}, "MP4"},
      {{"animatic", "1", "--episode", "1", "-o", "-", "--captions", "srt"}, "needs a file name"},
      {{"list", "--size", "720p"}, "list takes no arguments"},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.words);
    // An accepted line ends the test here, as it has no error to search; reason tells which row it
    // was. A wrong message below is reported with its actual text, and the remaining rows still
    // run.
    ASSERT_FALSE(result.ok()) << c.reason;
    EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
  }
}

TEST(Arguments, ReadsFinalDraftImportAndQuietFlags) {
  const auto fdx = parse({"screenplay", "3", "--format=fdx"});
  ASSERT_TRUE(fdx.ok()) << fdx.error();
  EXPECT_EQ(std::get<ScreenplayCommand>(fdx.value()).format, Format::Fdx);

  // verbose is off unless asked for; -v is its short form and takes no value.
  EXPECT_FALSE(
      std::get<AnimaticCommand>(parse({"animatic", "7", "--episode", "1"}).value()).verbose);
  EXPECT_TRUE(
      std::get<AnimaticCommand>(parse({"animatic", "7", "--episode", "1", "-v"}).value()).verbose);

  // Files may stand between options: "重生" is taken as the title, so 2.txt after it is the second
  // file, not part of the title. The files keep the order in which they were given.
  const auto files =
      parse({"import", "1.txt", "--title", "重生", "2.txt", "--logline=她回来了", "--yes"});
  ASSERT_TRUE(files.ok()) << files.error();
  const auto& import = std::get<ImportCommand>(files.value());
  EXPECT_EQ(import.files, (std::vector<std::string>{"1.txt", "2.txt"}));
  EXPECT_EQ(import.title, "重生");
  EXPECT_EQ(import.logline, "她回来了");
  EXPECT_TRUE(import.yes);
  // The parsed result is kept: a reference into a temporary one would dangle.
  const auto asked = parse({"import", "a.fdx"});
  const auto& asking = std::get<ImportCommand>(asked.value());
  // Without options, yes is false and the title is an empty optional, which can be told apart from
  // a title given as empty text.
  EXPECT_FALSE(asking.yes);
  EXPECT_FALSE(asking.title.has_value());
}

}  // namespace
}  // namespace plotloom::exporter
