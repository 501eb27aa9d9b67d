// The command line: which verb, what it works on and where its output goes.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "aspect.h"
#include "result.h"
#include "timeline_formats.h"

namespace plotloom::exporter {

enum class Format { Fountain, Pdf, Fdx };

struct ListCommand {};
struct HelpCommand {};

struct ScreenplayCommand {
  std::string drama;
  std::optional<int> episode;  // every episode when absent
  Format format = Format::Fountain;
  std::string output;  // "" for the default place, "-" for standard output
};

struct StoryboardCommand {
  std::string drama;
  int episode = 0;
  std::string output;
};

enum class VideoSize { Hd720, Hd1080 };
enum class Captions { Burn, Srt, Both };

struct AnimaticCommand {
  std::string drama;
  int episode = 0;
  std::string output;
  VideoSize size = VideoSize::Hd720;
  Captions captions = Captions::Burn;
  bool verbose = false;            // let the encoder's own log through
  std::optional<Aspect> aspect{};  // the account's 画幅 when absent
};

struct TimelineCommand {
  std::string drama;
  int episode = 0;
  TimelineFormat format = TimelineFormat::Xmeml;
  int fps = 24;
  std::optional<Aspect> aspect{};  // the account's 画幅 when absent
  std::string output{};            // "" for the default place
};

struct ImportCommand {
  std::vector<std::string> files;  // one holding every episode, or one per episode
  std::optional<std::string> title;
  std::optional<std::string> logline;
  bool yes = false;  // go ahead without asking
};

using Command = std::variant<ListCommand, HelpCommand, ScreenplayCommand, StoryboardCommand,
                             AnimaticCommand, ImportCommand, TimelineCommand>;

// Every argument after the program's name; a refusal explains the fault in one line.
Result<Command> parse_arguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace plotloom::exporter
