/*
 * Turns the words after the verb into an `Options`, then offers the checks a verb runs on it.
 * `read_options` comes first: it matches words against one table and stores each option under its
 * long name, which the other functions use for lookup. Bad input is reported through the return
 * value, as a message ready to show.
 */
#include "option_reader.h"

#include <algorithm>
#include <charconv>

namespace plotloom::exporter {
namespace {

struct Known {
  std::string_view name;
  std::string_view alias;
  bool flag;
};

// Every option any verb takes; a verb refuses the ones it does not (see `unaccepted`).
constexpr Known kKnown[] = {
    {"--episode", "", false}, {"--format", "", false},   {"--output", "-o", false},
    {"--size", "", false},    {"--captions", "", false}, {"--title", "", false},
    {"--logline", "", false}, {"--yes", "-y", true},     {"--verbose", "-v", true},
    {"--fps", "", false},     {"--aspect", "", false},
};

const Known* known(std::string_view word) {
  for (const Known& option : kKnown)
    if (word == option.name || (!option.alias.empty() && word == option.alias)) return &option;
  return nullptr;
}

bool valid_id(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
}

}  // namespace

std::optional<std::string> Options::value(std::string_view name) const {
  const auto it = given.find(std::string(name));
  if (it == given.end()) return std::nullopt;
  return it->second;
}

Result<Options> read_options(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string word = arguments[i];
    std::optional<std::string> value;
    // Only words starting with `--` are split, at the first `=`: `--title=a=b` gives the value
    // `a=b`, while `-o=x` stays whole and is refused as unknown.
    if (const auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = word.substr(eq + 1);
      word = word.substr(0, eq);
    }
    const Known* option = known(word);
    if (!option) {
      // A lone `-` is too short to be an option and passes as a positional argument.
      if (word.size() > 1 && word[0] == '-') return Error{"unknown option " + word};
      options.positional.push_back(word);
      continue;
    }
    // Using the long name lets `-o a --output b` be caught as a repeat, while the message quotes
    // the word as typed.
    const std::string name(option->name);
    if (options.has(name)) return Error{word + " given twice"};
    if (option->flag) {
      if (value) return Error{word + " takes no value"};
      options.given[name] = "";
      continue;
    }
    if (!value) {
      if (i + 1 == arguments.size()) return Error{word + " needs a value"};
      // The next word is taken whatever it looks like, even with a leading dash; advancing `i`
      // keeps the loop from reading it again as an option.
      value = arguments[++i];
    }
    options.given[name] = *value;
  }
  return options;
}

std::optional<std::string> unaccepted(const Options& options,
                                      std::initializer_list<std::string_view> accepted,
                                      std::string_view verb) {
  // The map is walked in name order, so with both `--title` and `--fps` refused, `--fps` is
  // reported however they were typed. `accepted` must hold long names.
  for (const auto& [name, value] : options.given)
    if (std::find(accepted.begin(), accepted.end(), name) == accepted.end())
      return std::string(verb) + " takes no " + name;
  return std::nullopt;
}

Result<std::string> drama_argument(const Options& options, std::string_view verb) {
  if (options.positional.size() != 1)
    return Error{std::string(verb) + " needs exactly one DRAMA id"};
  const std::string& drama = options.positional.front();
  if (!valid_id(drama)) return Error{"not a drama id: " + drama};
  return drama;
}

Result<std::optional<int>> episode_option(const Options& options) {
  const auto text = options.value("--episode");
  if (!text) return std::optional<int>();
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // `from_chars` stops at the first character that is no digit, so the end is compared too: `12a`
  // is refused, as are `0`, `+3` and a number too large for an int.
  if (error != std::errc() || end != text->data() + text->size() || value < 1)
    return Error{"--episode needs a whole number from 1: " + *text};
  return std::optional<int>(value);
}

Result<std::string> output_option(const Options& options) {
  const auto output = options.value("--output");
  if (output && output->empty()) return Error{"-o needs a file name"};
  return output.value_or("");
}

}  // namespace plotloom::exporter
