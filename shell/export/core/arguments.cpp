#include "arguments.h"

#include <algorithm>
#include <charconv>

namespace plotloom::exporter {

const char* const kUsage =
    "usage: plotloom-export list\n"
    "       plotloom-export screenplay DRAMA [--episode N] --format fountain|pdf [-o FILE]\n"
    "       plotloom-export storyboard DRAMA --episode N [-o FILE]\n"
    "\n"
    "DRAMA is a drama id as `list` shows it. Without -o a Fountain screenplay goes to\n"
    "standard output and a PDF to DRAMA-screenplay.pdf (DRAMA-epN-screenplay.pdf for one\n"
    "episode) or DRAMA-epN-storyboard.pdf in the working folder; -o - writes any export to\n"
    "standard output.\n"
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
  std::optional<std::string> episode, format, output;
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

}  // namespace

Result<Command> parse_arguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"no command given"};
  const std::string& name = arguments.front();
  if (name == "help" || name == "--help" || name == "-h") return Command{HelpCommand{}};
  auto read = read_options({arguments.begin() + 1, arguments.end()});
  if (!read.ok()) return Error{read.error()};
  const Options& options = read.value();

  if (name == "list") {
    if (!options.positional.empty() || options.episode || options.format || options.output)
      return Error{"list takes no arguments"};
    return Command{ListCommand{}};
  }
  if (name != "screenplay" && name != "storyboard") return Error{"unknown command " + name};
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

std::string default_pdf_name(const std::string& drama, const char* what,
                             std::optional<int> episode) {
  std::string name = drama;
  if (episode) name += "-ep" + std::to_string(*episode);
  return name + "-" + what + ".pdf";
}

}  // namespace plotloom::exporter
