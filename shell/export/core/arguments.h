// The command line: what to export and where to.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "aspect.h"
#include "result.h"
#include "timeline_formats.h"

namespace plotloom::exporter {

enum class Format { Fountain, Pdf };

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
  std::optional<Aspect> aspect;  // the account's 画幅 when absent
};

struct TimelineCommand {
  std::string drama;
  int episode = 0;
  TimelineFormat format = TimelineFormat::Xmeml;
  int fps = 24;
  std::optional<Aspect> aspect;  // the account's 画幅 when absent
  std::string output;
};

using Command = std::variant<ListCommand, HelpCommand, ScreenplayCommand, StoryboardCommand,
                             AnimaticCommand, TimelineCommand>;

// Every argument after the program's name; a refusal explains the fault in one line.
Result<Command> parse_arguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

// Where an export goes without -o: a file in the working folder named after the drama.
std::string default_file_name(const std::string& drama, const char* what,
                              std::optional<int> episode, const char* extension = ".pdf");

// The subtitle file beside an animatic: its name with .srt in place of .mp4.
std::string srt_path(const std::string& video_path);

}  // namespace plotloom::exporter
