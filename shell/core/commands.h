// The program's own native commands, by exact name, with their string arguments checked
// before anything runs.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folders.h"
#include "result.h"
#include "token_store.h"

namespace plotloom {

using CommandResult = Result<nlohmann::json>;

struct CommandEnv {
  UserFolders folders;
  std::string session_file_key;
  // Called at sign-out (`clear_token`), on whatever thread runs the command: the platform
  // layer forgets what the web view cached for the person.
  std::function<void()> signed_out = {};
};

struct Command {
  std::string_view name;
  std::vector<std::string_view> arguments;  // each a required JSON string
  std::function<CommandResult(const CommandEnv&, const std::vector<std::string>&)> run;
};

const std::vector<Command>& command_table();

// nullopt when no command has this name; otherwise the command's answer or the refusal
// of a missing or ill-typed argument.
std::optional<CommandResult> dispatch_command(const CommandEnv& env, std::string_view name,
                                              const nlohmann::json& args);

}  // namespace plotloom
