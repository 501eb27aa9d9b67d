/*
 * Turns the command line, without the program's name, into one typed command or a message saying
 * why it was refused. `parse_arguments` looks up the first word in `kVerbs`, has `read_options`
 * sort the rest, and passes the outcome to that verb's parser. Each parser begins by refusing
 * options its verb does not take, then reads and checks the values it needs. The first fault ends
 * the parse, so the order of the checks decides which message the user sees.
 */
#include "arguments.h"

#include <string_view>

#include "option_reader.h"

namespace plotloom::exporter {

// Written by hand, apart from `kVerbs` and the lists of accepted options in the parsers below: a
// new verb, option or format has to be added in each place.
const char* const kUsage =
    "usage: plotloom-export list\n"
    "       plotloom-export screenplay DRAMA [--episode N] --format fountain|fdx|pdf [-o FILE]\n"
    "       plotloom-export storyboard DRAMA --episode N [-o FILE]\n"
    "       plotloom-export animatic DRAMA --episode N [-o FILE] [--size 720p|1080p]\n"
    "                               [--captions burn|srt|both] [--aspect 9:16|16:9] [--verbose]\n"
    "       plotloom-export timeline DRAMA --episode N --format xmeml|fcpxml|otio|edl|mlt\n"
    "                               [--fps 24|25|30] [--aspect 9:16|16:9] [-o FILE]\n"
    "       plotloom-export import FILE... [--title T] [--logline L] [--yes]\n"
    "\n"
    "DRAMA is a drama id as `list` shows it. Without -o a Fountain or Final Draft screenplay\n"
    "goes to standard output, and a PDF or an animatic to a file in the working folder named\n"
    "after the drama's title and the episode (TITLE-epN-storyboard.pdf); -o - writes any export\n"
    "to standard output. import creates a drama from a Fountain, Final Draft (.fdx) or plain\n"
    "text screenplay: one file with a section per episode (# 第1集 …), or one file per episode.\n"
    "A timeline (TITLE-epN-timeline.EXT without -o) is written with its stills in FILE's stem\n"
    "+ _media/ and its captions in a .srt beside it. Without --aspect, the account's 画幅\n"
    "setting decides the shape of a timeline or an animatic.\n"
    "\n"
    "Exit status: 0 done, 1 refused or missing, 2 wrong command line, 3 not signed in,\n"
    "4 no answer from the service.\n";

namespace {

Result<Command> list_command(const Options& options) {
  // Even a stray word is refused, so `list 12` is an error and not a listing that ignores the 12.
  if (!options.positional.empty() || !options.given.empty())
    return Error{"list takes no arguments"};
  return Command{ListCommand{}};
}

Result<Command> screenplay_command(const Options& options) {
  if (auto refused = unaccepted(options, {"--episode", "--format", "--output"}, "screenplay"))
    return Error{*refused};
  auto drama = drama_argument(options, "screenplay");
  if (!drama.ok()) return drama.failure();
  auto episode = episode_option(options);
  if (!episode.ok()) return episode.failure();
  auto output = output_option(options);
  if (!output.ok()) return output.failure();
  const auto format = options.value("--format");
  if (!format) return Error{"screenplay needs --format fountain, fdx or pdf"};
  if (*format != "fountain" && *format != "pdf" && *format != "fdx")
    return Error{"--format is fountain, fdx or pdf, not " + *format};
  // The check above let only three names through, so the last branch can only mean fountain. A
  // format added to that check alone would come out as Fountain.
  const Format chosen = *format == "pdf"   ? Format::Pdf
                        : *format == "fdx" ? Format::Fdx
                                           : Format::Fountain;
  // The episode is passed on as an optional, since a screenplay may be asked for without one;
  // storyboard, animatic and timeline refuse an empty one.
  return Command{ScreenplayCommand{drama.value(), episode.value(), chosen, output.value()}};
}

Result<Command> storyboard_command(const Options& options) {
  // Comes before `unaccepted`, whose list lacks --format, so that the user reads why the option
  // makes no sense here.
  if (options.has("--format")) return Error{"storyboard takes no --format: it is always a PDF"};
  if (auto refused = unaccepted(options, {"--episode", "--output"}, "storyboard"))
    return Error{*refused};
  auto drama = drama_argument(options, "storyboard");
  if (!drama.ok()) return drama.failure();
  auto episode = episode_option(options);
  if (!episode.ok()) return episode.failure();
  if (!episode.value()) return Error{"storyboard needs --episode N"};
  auto output = output_option(options);
  if (!output.ok()) return output.failure();
  return Command{StoryboardCommand{drama.value(), *episode.value(), output.value()}};
}

Result<std::optional<Aspect>> aspect_option(const Options& options) {
  const auto text = options.value("--aspect");
  // An absent option is a success that holds nothing, so the caller can tell "not given" from a
  // bad value, which is an error.
  if (!text) return std::optional<Aspect>();
  const auto aspect = parse_aspect(*text);
  if (!aspect) return Error{"--aspect is 9:16 or 16:9, not " + *text};
  return aspect;
}

Result<Command> animatic_command(const Options& options) {
  if (options.has("--format")) return Error{"animatic takes no --format: it is always an MP4"};
  if (auto refused = unaccepted(
          options, {"--episode", "--output", "--size", "--captions", "--verbose", "--aspect"},
          "animatic"))
    return Error{*refused};
  auto drama = drama_argument(options, "animatic");
  if (!drama.ok()) return drama.failure();
  auto episode = episode_option(options);
  if (!episode.ok()) return episode.failure();
  if (!episode.value()) return Error{"animatic needs --episode N"};
  auto output_given = output_option(options);
  if (!output_given.ok()) return output_given.failure();
  // A reference into `output_given`, which therefore has to stay alive until the last check below.
  const std::string& output = output_given.value();
  // Size and captions are assigned only when their options are given; otherwise the command keeps
  // the defaults of its own type.
  AnimaticCommand command{drama.value(), *episode.value(), output};
  command.verbose = options.has("--verbose");
  auto aspect = aspect_option(options);
  if (!aspect.ok()) return aspect.failure();
  command.aspect = aspect.value();
  if (const auto size = options.value("--size")) {
    // The match is exact, so `1080` is refused. After it, anything other than 1080p can only be
    // 720p.
    if (*size != "720p" && *size != "1080p") return Error{"--size is 720p or 1080p, not " + *size};
    command.size = *size == "1080p" ? VideoSize::Hd1080 : VideoSize::Hd720;
  }
  if (const auto captions = options.value("--captions")) {
    if (*captions != "burn" && *captions != "srt" && *captions != "both")
      return Error{"--captions is burn, srt or both, not " + *captions};
    command.captions = *captions == "burn"  ? Captions::Burn
                       : *captions == "srt" ? Captions::Srt
                                            : Captions::Both;
  }
  // The length is tested first because `size() - 5` would wrap round for a shorter name such as
  // `cut`, and `compare` would throw on that position.
  if (output.size() >= 5 && output.compare(output.size() - 5, 5, ".webm") == 0)
    return Error{"an animatic is written as MP4 (.mp4), not WebM"};
  // Tests the command's field and not the option, so the default counts too when --captions is
  // absent. It must stay below the block that sets `captions`.
  if (output == "-" && command.captions != Captions::Burn)
    return Error{"a .srt file needs a file name: use -o FILE with --captions srt or both"};
  return Command{command};
}

Result<Command> timeline_command(const Options& options) {
  if (auto refused = unaccepted(options, {"--episode", "--format", "--fps", "--aspect", "--output"},
                                "timeline"))
    return Error{*refused};
  auto drama = drama_argument(options, "timeline");
  if (!drama.ok()) return drama.failure();
  auto episode = episode_option(options);
  if (!episode.ok()) return episode.failure();
  if (!episode.value()) return Error{"timeline needs --episode N"};
  const auto format_name = options.value("--format");
  if (!format_name) return Error{"timeline needs --format xmeml, fcpxml, otio, edl or mlt"};
  const auto format = parse_timeline_format(*format_name);
  if (!format) return Error{"--format is xmeml, fcpxml, otio, edl or mlt, not " + *format_name};
  auto output = output_option(options);
  if (!output.ok()) return output.failure();
  const std::string& file = output.value();
  // Standard output has no folder or file stem from which the names of the stills and captions
  // could be taken.
  if (file == "-") return Error{"a timeline is written with its pictures beside it: use -o FILE"};
  // With `-o ep2.srt` the timeline and its captions would claim the same file name.
  if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".srt") == 0)
    return Error{"the .srt is written beside the timeline: -o names the timeline file"};
  TimelineCommand command{drama.value(), *episode.value(), *format};
  command.output = file;
  if (const auto fps = options.value("--fps")) {
    if (*fps != "24" && *fps != "25" && *fps != "30")
      return Error{"--fps is 24, 25 or 30, not " + *fps};
    // `stoi` cannot throw here, as only the three strings allowed above reach it.
    command.fps = std::stoi(*fps);
  }
  auto aspect = aspect_option(options);
  if (!aspect.ok()) return aspect.failure();
  command.aspect = aspect.value();
  return Command{command};
}

Result<Command> import_command(const Options& options) {
  if (auto refused = unaccepted(options, {"--title", "--logline", "--yes"}, "import"))
    return Error{*refused};
  if (options.positional.empty()) return Error{"import needs a FILE (or one FILE per episode)"};
  // Only empty names are caught at this point; whether a file exists or can be read is not looked
  // at.
  for (const std::string& file : options.positional)
    if (file.empty()) return Error{"import needs file names, not an empty one"};
  // The title and logline stay optional, so the command still knows whether each was given. The
  // files keep the order in which they were typed.
  return Command{ImportCommand{options.positional, options.value("--title"),
                               options.value("--logline"), options.has("--yes")}};
}

// All parsers share one signature, so plain function pointers are enough and the table can be
// constexpr.
struct Verb {
  std::string_view name;
  Result<Command> (*parse)(const Options&);
};

constexpr Verb kVerbs[] = {
    {"list", list_command},
    {"screenplay", screenplay_command},
    {"storyboard", storyboard_command},
    {"animatic", animatic_command},
    {"import", import_command},
    {"timeline", timeline_command},
};

}  // namespace

Result<Command> parse_arguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"no command given"};
  const std::string& name = arguments.front();
  // Help is recognised only as the first word, before any option is read: `list --help` goes to
  // the option reader instead.
  if (name == "help" || name == "--help" || name == "-h") return Command{HelpCommand{}};
  for (const Verb& verb : kVerbs) {
    if (name != verb.name) continue;
    // The verb itself is left out: for `storyboard D1 --episode 2` the reader gets `D1`,
    // `--episode` and `2`, so the drama is the first positional word.
    auto options = read_options({arguments.begin() + 1, arguments.end()});
    if (!options.ok()) return Error{options.error()};
    return verb.parse(options.value());
  }
  return Error{"unknown command " + name};
}

}  // namespace plotloom::exporter
