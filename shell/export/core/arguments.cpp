#include "arguments.h"

#include <algorithm>
#include <charconv>

namespace plotloom::exporter {

const char* const kUsage =
    "usage: plotloom-export list\n"
    "       plotloom-export screenplay DRAMA [--episode N] --format fountain|pdf [-o FILE]\n"
    "       plotloom-export storyboard DRAMA --episode N [-o FILE]\n"
    "       plotloom-export animatic DRAMA --episode N [-o FILE] [--size 720p|1080p]\n"
    "                               [--captions burn|srt|both] [--aspect 9:16|16:9]\n"
    "       plotloom-export timeline DRAMA --episode N --format xmeml|fcpxml|otio|edl|mlt\n"
    "                               [--fps 24|25|30] [--aspect 9:16|16:9] [-o FILE]\n"
    "\n"
    "DRAMA is a drama id as `list` shows it. Without -o a Fountain screenplay goes to\n"
    "standard output and a PDF to DRAMA-screenplay.pdf (DRAMA-epN-screenplay.pdf for one\n"
    "episode) or DRAMA-epN-storyboard.pdf in the working folder; -o - writes any export but\n"
    "a timeline to standard output. A timeline (default DRAMA-epN-timeline.EXT) is written\n"
    "with its stills in FILE's stem + _media/ and its captions in a .srt beside it. Without\n"
    "--aspect, the account's 画幅 setting decides.\n"
    "\n"
    "Exit status: 0 done, 1 refused or missing, 2 wrong command line, 3 not signed in,\n"
    "4 no answer from the service.\n";

namespace {

// Ids go into request paths, so only the characters the service's ids use are accepted.
bool valid_id(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
}

std::optional<int> positive_number(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

struct Options {
  std::vector<std::string> positional;
  std::optional<std::string> episode, format, output, size, captions, fps, aspect;
};

Result<Options> read_options(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    std::optional<std::string>* slot = name == "--episode"                  ? &options.episode
                                       : name == "--format"                 ? &options.format
                                       : name == "-o" || name == "--output" ? &options.output
                                       : name == "--size"                   ? &options.size
                                       : name == "--captions"               ? &options.captions
                                       : name == "--fps"                    ? &options.fps
                                       : name == "--aspect"                 ? &options.aspect
                                                                            : nullptr;
    if (!slot) {
      if (name.size() > 1 && name[0] == '-') return Error{"unknown option " + name};
      options.positional.push_back(name);
      continue;
    }
    if (slot->has_value()) return Error{name + " given twice"};
    if (!value) {
      if (i + 1 == arguments.size()) return Error{name + " needs a value"};
      value = arguments[++i];
    }
    *slot = *value;
  }
  return options;
}

Result<std::optional<Aspect>> aspect_option(const Options& options) {
  if (!options.aspect) return std::optional<Aspect>();
  const auto aspect = parse_aspect(*options.aspect);
  if (!aspect) return Error{"--aspect is 9:16 or 16:9, not " + *options.aspect};
  return aspect;
}

Result<Command> timeline_command(const Options& options, const std::string& drama,
                                 std::optional<int> episode, const std::string& output) {
  if (!episode) return Error{"timeline needs --episode N"};
  if (!options.format) return Error{"timeline needs --format xmeml, fcpxml, otio, edl or mlt"};
  const auto format = parse_timeline_format(*options.format);
  if (!format) return Error{"--format is xmeml, fcpxml, otio, edl or mlt, not " + *options.format};
  if (options.size || options.captions) return Error{"--size and --captions are for animatic only"};
  if (output == "-") return Error{"a timeline is written with its pictures beside it: use -o FILE"};
  if (output.size() >= 4 && output.compare(output.size() - 4, 4, ".srt") == 0)
    return Error{"the .srt is written beside the timeline: -o names the timeline file"};
  TimelineCommand command{drama, *episode, *format, 24, {}, output};
  if (options.fps) {
    if (*options.fps != "24" && *options.fps != "25" && *options.fps != "30")
      return Error{"--fps is 24, 25 or 30, not " + *options.fps};
    command.fps = std::stoi(*options.fps);
  }
  auto aspect = aspect_option(options);
  if (!aspect.ok()) return Error{aspect.error()};
  command.aspect = aspect.value();
  return Command{command};
}

Result<Command> animatic_command(const Options& options, const std::string& drama,
                                 std::optional<int> episode, const std::string& output) {
  if (!episode) return Error{"animatic needs --episode N"};
  if (options.format) return Error{"animatic takes no --format: it is always an MP4"};
  if (options.fps) return Error{"--fps is for timeline only"};
  AnimaticCommand command{drama, *episode, output, VideoSize::Hd720, Captions::Burn, {}};
  auto aspect = aspect_option(options);
  if (!aspect.ok()) return Error{aspect.error()};
  command.aspect = aspect.value();
  if (options.size) {
    if (*options.size != "720p" && *options.size != "1080p")
      return Error{"--size is 720p or 1080p, not " + *options.size};
    command.size = *options.size == "1080p" ? VideoSize::Hd1080 : VideoSize::Hd720;
  }
  if (options.captions) {
    const std::string& captions = *options.captions;
    if (captions != "burn" && captions != "srt" && captions != "both")
      return Error{"--captions is burn, srt or both, not " + captions};
    command.captions = captions == "burn"  ? Captions::Burn
                       : captions == "srt" ? Captions::Srt
                                           : Captions::Both;
  }
  if (output.size() >= 5 && output.compare(output.size() - 5, 5, ".webm") == 0)
    return Error{"an animatic is written as MP4 (.mp4), not WebM"};
  if (output == "-" && command.captions != Captions::Burn)
    return Error{"a .srt file needs a file name: use -o FILE with --captions srt or both"};
  return Command{command};
}

}  // namespace

Result<Command> parse_arguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"no command given"};
  const std::string& name = arguments.front();
  if (name == "help" || name == "--help" || name == "-h") return Command{HelpCommand{}};
  auto read = read_options({arguments.begin() + 1, arguments.end()});
  if (!read.ok()) return Error{read.error()};
  const Options& options = read.value();

  if (name == "list") {
    if (!options.positional.empty() || options.episode || options.format || options.output ||
        options.size || options.captions || options.fps || options.aspect)
      return Error{"list takes no arguments"};
    return Command{ListCommand{}};
  }
  if (name != "screenplay" && name != "storyboard" && name != "animatic" && name != "timeline")
    return Error{"unknown command " + name};
  if (options.positional.size() != 1) return Error{name + " needs exactly one DRAMA id"};
  const std::string& drama = options.positional.front();
  if (!valid_id(drama)) return Error{"not a drama id: " + drama};
  std::optional<int> episode;
  if (options.episode) {
    episode = positive_number(*options.episode);
    if (!episode) return Error{"--episode needs a whole number from 1: " + *options.episode};
  }
  const std::string output = options.output.value_or("");
  if (options.output && output.empty()) return Error{"-o needs a file name"};

  if (name == "animatic") return animatic_command(options, drama, episode, output);
  if (name == "timeline") return timeline_command(options, drama, episode, output);
  if (options.size || options.captions) return Error{"--size and --captions are for animatic only"};
  if (options.fps || options.aspect)
    return Error{"--fps and --aspect are for timeline (and --aspect for animatic) only"};
  if (name == "storyboard") {
    if (!episode) return Error{"storyboard needs --episode N"};
    if (options.format) return Error{"storyboard takes no --format: it is always a PDF"};
    return Command{StoryboardCommand{drama, *episode, output}};
  }
  if (!options.format) return Error{"screenplay needs --format fountain or --format pdf"};
  if (*options.format != "fountain" && *options.format != "pdf")
    return Error{"--format is fountain or pdf, not " + *options.format};
  const Format format = *options.format == "pdf" ? Format::Pdf : Format::Fountain;
  return Command{ScreenplayCommand{drama, episode, format, output}};
}

std::string default_file_name(const std::string& drama, const char* what,
                              std::optional<int> episode, const char* extension) {
  std::string name = drama;
  if (episode) name += "-ep" + std::to_string(*episode);
  return name + "-" + what + extension;
}

std::string srt_path(const std::string& video_path) {
  const std::size_t slash = video_path.rfind('/');
  const std::size_t dot = video_path.rfind('.');
  const bool has_extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? video_path.substr(0, dot) : video_path) + ".srt";
}

}  // namespace plotloom::exporter
