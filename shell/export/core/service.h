// The drama service as the exporter uses it: signed-in GET and POST requests answered with the
// JSON envelope, and image downloads. The edge implements it over HTTP; tests can script it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "outcome.h"

namespace plotloom::exporter {

struct Download {
  std::string content_type;
  std::string bytes;
};

class Service {
 public:
  virtual ~Service() = default;
  // The parsed answer body, whatever its `ok`; a failure only when no JSON came back.
  virtual Outcome<nlohmann::json> get(const std::string& path) = 0;
  // `body` is sent as JSON; the answer is read as for get().
  virtual Outcome<nlohmann::json> post(const std::string& path, const nlohmann::json& body) = 0;
  virtual Outcome<Download> download(const std::string& url) = 0;
};

}  // namespace plotloom::exporter
