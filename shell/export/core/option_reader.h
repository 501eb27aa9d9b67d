// The command line's words read into options and positional arguments, before a verb decides
// what it takes: `--name value`, `--name=value` and flags, each at most once.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace plotloom::exporter {

struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> given;  // by the option's long name; "" for a flag

  bool has(std::string_view name) const { return given.count(std::string(name)) != 0; }
  std::optional<std::string> value(std::string_view name) const;
};

// Every word after the verb. Unknown options and a value missing or given twice are refused.
Result<Options> read_options(const std::vector<std::string>& arguments);

// The first option given that is not in `accepted`, as "VERB takes no --OPTION"; nullopt when
// every option is accepted.
std::optional<std::string> unaccepted(const Options& options,
                                      std::initializer_list<std::string_view> accepted,
                                      std::string_view verb);

// The single DRAMA id a verb works on; ids go into request paths, so only the characters the
// service's ids use are accepted.
Result<std::string> drama_argument(const Options& options, std::string_view verb);

// --episode as a whole number from 1; nullopt when not given.
Result<std::optional<int>> episode_option(const Options& options);

// -o, which may not name an empty file; "" when not given.
Result<std::string> output_option(const Options& options);

}  // namespace plotloom::exporter
