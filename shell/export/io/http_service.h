// The drama service over HTTP with libsoup: one synchronous session, the stored token as the
// bearer token on requests to the service's own origin only.
#pragma once

#include <memory>
#include <string>

#include "service.h"

namespace plotloom::exporter {

class HttpService : public Service {
 public:
  HttpService(std::string base_url, std::string token);
  ~HttpService() override;

  Outcome<nlohmann::json> get(const std::string& path) override;
  Outcome<nlohmann::json> post(const std::string& path, const nlohmann::json& body) override;
  Outcome<Download> download(const std::string& url) override;

 private:
  struct Session;
  std::unique_ptr<Session> session_;
  std::string base_url_;
  std::string token_;

  Outcome<nlohmann::json> json_answer(const char* method, const std::string& path,
                                      const std::string* request);
};

}  // namespace plotloom::exporter
