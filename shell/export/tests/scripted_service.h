// A service answering from a table by path, noting every path asked; a path not in the table
// is a dropped connection, as a wrong path would be against the real service.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "service.h"

namespace plotloom::exporter::testing {

class ScriptedService : public Service {
 public:
  std::map<std::string, nlohmann::json> answers;
  std::vector<std::string> asked;

  Outcome<nlohmann::json> get(const std::string& path) override {
    asked.push_back(path);
    const auto it = answers.find(path);
    if (it == answers.end()) return Failure{ExitStatus::Network, "cannot reach " + path};
    return it->second;
  }
  // POSTs are noted with their bodies and answered from `answers` by path, as GETs are.
  std::vector<std::pair<std::string, nlohmann::json>> posted;
  Outcome<nlohmann::json> post(const std::string& path, const nlohmann::json& body) override {
    posted.emplace_back(path, body);
    return get(path);
  }
  Outcome<Download> download(const std::string&) override { return Download{}; }
};

}  // namespace plotloom::exporter::testing
