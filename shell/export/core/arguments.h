// The command line: what to export and where to.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "result.h"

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

using Command = std::variant<ListCommand, HelpCommand, ScreenplayCommand, StoryboardCommand>;

// Every argument after the program's name; a refusal explains the fault in one line.
Result<Command> parse_arguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

// Where a PDF goes without -o: a file in the working folder named after the drama.
std::string default_pdf_name(const std::string& drama, const char* what,
                             std::optional<int> episode);

}  // namespace plotloom::exporter
