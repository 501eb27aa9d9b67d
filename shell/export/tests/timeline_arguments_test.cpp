// The timeline command and the --aspect option on the command line.
#include <gtest/gtest.h>

#include "arguments.h"

namespace plotloom::exporter {
namespace {

// The words begin at the command name, so no program name precedes them, and each list reads like
// a typed command line.
Result<Command> parse(std::initializer_list<const char*> words) {
  return parse_arguments(std::vector<std::string>(words.begin(), words.end()));
}

TEST(TimelineArguments, ReadsFormatRateAspectAndFile) {
  // Values stand here as words of their own after each option; the next command joins two of them
  // with an equals sign, so both spellings are covered.
  const auto full = parse({"timeline", "12", "--episode", "3", "--format", "fcpxml", "--fps", "30",
                           "--aspect", "16:9", "-o", "cut.fcpxml"});
  ASSERT_TRUE(full.ok()) << full.error();
  const auto& command = std::get<TimelineCommand>(full.value());
  EXPECT_EQ(command.drama, "12");
  EXPECT_EQ(command.episode, 3);
  EXPECT_EQ(command.format, TimelineFormat::Fcpxml);
  EXPECT_EQ(command.fps, 30);
  EXPECT_EQ(command.aspect, Aspect::Horizontal);
  EXPECT_EQ(command.output, "cut.fcpxml");

  const auto plain = parse({"timeline", "12", "--episode=1", "--format=mlt"});
  ASSERT_TRUE(plain.ok()) << plain.error();
  const auto& defaults = std::get<TimelineCommand>(plain.value());
  // With no --fps given, the rate falls back to 24.
  EXPECT_EQ(defaults.fps, 24);
  EXPECT_EQ(defaults.aspect, std::nullopt);  // the account decides
  EXPECT_EQ(defaults.output, "");

  const auto animatic = parse({"animatic", "7", "--episode", "2", "--aspect", "9:16"});
  ASSERT_TRUE(animatic.ok()) << animatic.error();
  EXPECT_EQ(std::get<AnimaticCommand>(animatic.value()).aspect, Aspect::Vertical);
  // An animatic without --aspect also leaves the choice open instead of settling on a shape.
  EXPECT_EQ(std::get<AnimaticCommand>(parse({"animatic", "7", "--episode", "2"}).value()).aspect,
            std::nullopt);
}

TEST(TimelineArguments, RefusesWithAReason) {
  // Each row breaks a single rule, so the reason can only come from that rule. For example,
  // animatic is given 25, a rate timeline accepts, which shows that the option itself is refused
  // and not its value.
  struct {
    std::initializer_list<const char*> words;
    const char* reason;
  } cases[] = {
      {{"timeline", "12", "--format", "edl"}, "timeline needs --episode N"},
      {{"timeline", "12", "--episode", "1"}, "timeline needs --format"},
      {{"timeline", "12", "--episode", "1", "--format", "aaf"}, "--format is xmeml, fcpxml"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "--fps", "29.97"}, "--fps is 24"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "--fps", "60"}, "--fps is 24"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "--aspect", "1:1"},
       "--aspect is 9:16 or 16:9"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "-o", "-"}, "use -o FILE"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "-o", "a.srt"}, ".srt is written"},
      {{"timeline", "12", "--episode", "1", "--format", "edl", "--size", "720p"},
       "timeline takes no --size"},
      {{"animatic", "12", "--episode", "1", "--fps", "25"}, "animatic takes no --fps"},
      {{"animatic", "12", "--episode", "1", "--aspect", "4:3"}, "--aspect is 9:16 or 16:9"},
      {{"storyboard", "12", "--episode", "1", "--aspect", "9:16"}, "storyboard takes no --aspect"},
      {{"list", "--fps", "24"}, "list takes no arguments"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.words);
    // Stops at a row that was wrongly accepted, since the next line reads an error that would not
    // be there.
    ASSERT_FALSE(parsed.ok()) << *c.words.begin();
    // The reason need only occur somewhere in the message, so the wording around it may change
    // freely.
    EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace plotloom::exporter
