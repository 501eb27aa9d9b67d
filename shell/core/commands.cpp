/*
 * Holds the table of native commands and the one way into it. `dispatch_command` finds the entry
 * by name, checks the JSON arguments against the entry's list and passes them on as plain strings.
 * The entry's function then calls a store or the image cache, and the `to_command_result`
 * overloads turn each kind of answer into JSON or an error.
 */
#include "commands.h"

#include "draft_store.h"
#include "image_cache.h"

namespace plotloom {
namespace {

using nlohmann::json;

CommandResult to_command_result(Result<Unit> result) {
  if (!result.ok()) return Error{result.error()};
  return json(nullptr);
}

CommandResult to_command_result(Result<std::string> result) {
  if (!result.ok()) return Error{result.error()};
  return json(result.value());
}

CommandResult to_command_result(Result<std::optional<Draft>> result) {
  if (!result.ok()) return Error{result.error()};
  // Having no draft is a success answered with null, so the page can tell it from a failed read,
  // which is an error.
  if (!result.value()) return json(nullptr);
  return json{{"text", result.value()->text}, {"savedAt", result.value()->saved_at_ms}};
}

TokenStore token_store(const CommandEnv& env) {
  return TokenStore(env.folders, env.session_file_key);
}

// The draft commands' first three arguments, in the table's order.
DraftKey draft_key(const std::vector<std::string>& args) { return {args[0], args[1], args[2]}; }

}  // namespace

// Built on the first call and shared afterwards. An entry's function reads `args` by position, so
// reordering its argument names means changing the indexes too: in save_draft, `args[3]` is the
// text.
const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"load_token",
       {},
       [](const CommandEnv& env, const auto&) {
         return to_command_result(token_store(env).load_token());
       }},
      {"save_token",
       {"token"},
       [](const CommandEnv& env, const auto& args) {
         return to_command_result(token_store(env).save_token(args[0]));
       }},
      {"clear_token",
       {},
       [](const CommandEnv& env, const auto&) {
         // The cache goes even when the file could not: the person meant to sign out.
         if (env.signed_out) env.signed_out();
         return to_command_result(token_store(env).clear_token());
       }},
      {"cache_image",
       {"shotId", "dataUrl"},
       [](const CommandEnv& env, const auto& args) {
         return to_command_result(cache_image(env.folders, args[0], args[1]));
       }},
      {"load_draft",
       {"account", "dramaId", "episodeId"},
       [](const CommandEnv& env, const auto& args) {
         return to_command_result(DraftStore(env.folders).load_draft(draft_key(args)));
       }},
      {"save_draft",
       {"account", "dramaId", "episodeId", "text"},
       [](const CommandEnv& env, const auto& args) {
         return to_command_result(DraftStore(env.folders).save_draft(draft_key(args), args[3]));
       }},
      {"clear_draft",
       {"account", "dramaId", "episodeId"},
       [](const CommandEnv& env, const auto& args) {
         return to_command_result(DraftStore(env.folders).clear_draft(draft_key(args)));
       }},
  };
  return table;
}

std::optional<CommandResult> dispatch_command(const CommandEnv& env, std::string_view name,
                                              const json& args) {
  for (const Command& command : command_table()) {
    if (command.name != name) continue;
    std::vector<std::string> values;
    for (std::string_view arg : command.arguments) {
      const std::string key(arg);
      // `at` throws on a missing key or a non-object, so both are ruled out first. A command
      // without arguments skips this loop and accepts whatever `args` is, null included.
      if (!args.is_object() || !args.contains(key)) {
        return CommandResult(
            Error{"command " + std::string(name) + " missing required argument " + key});
      }
      const json& value = args.at(key);
      if (!value.is_string()) {
        return CommandResult(Error{"command " + std::string(name) + " argument " + key +
                                   " must be a string, got " + value.type_name()});
      }
      // Values are collected in the table's order, whatever the order in the JSON; keys the table
      // does not list are ignored.
      values.push_back(value.get<std::string>());
    }
    return command.run(env, values);
  }
  return std::nullopt;
}

}  // namespace plotloom
