/*
 * Sends blocking HTTP requests through one libsoup session and returns the answers as JSON or as
 * raw bytes. get and post share json_answer, which puts the base address before the path and
 * passes the token; download takes a full address and passes none. Both routes end in send, which
 * reports a failed connection itself but leaves the HTTP status to its caller.
 */
#include "http_service.h"

#include <libsoup/soup.h>

#include "gobject_ptr.h"

namespace plotloom::exporter {
namespace {

// libsoup applies this to waits on the socket, not to the request as a whole, so a slow answer
// that keeps arriving may take longer.
constexpr unsigned kTimeoutSeconds = 60;

struct Answer {
  unsigned status = 0;
  std::string content_type;
  std::string body;
};

Outcome<Answer> send(SoupSession* session, const char* method, const std::string& url,
                     const std::string& token, const std::string* body = nullptr) {
  // libsoup returns null for an address it cannot parse, which is caught before anything is sent.
  GPtr<SoupMessage> message(soup_message_new(method, url.c_str()));
  if (!message) return Failure{ExitStatus::Failed, "not a usable address: " + url};
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  soup_message_headers_replace(headers, "content-type", "application/json");
  if (!token.empty())
    soup_message_headers_replace(headers, "authorization", ("Bearer " + token).c_str());
  if (body) {
    // g_bytes_new copies the body and the message takes its own reference, so ours is dropped at
    // once.
    GBytes* bytes = g_bytes_new(body->data(), body->size());
    soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes);
    g_bytes_unref(bytes);
  }
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read(session, message.get(), nullptr, &error);
  // Null means that no complete answer came. A 404 or 500 does not land here: it has bytes and a
  // status like any other answer.
  if (!bytes) {
    std::string reason = error ? error->message : "no answer";
    g_clear_error(&error);
    return Failure{ExitStatus::Network, "cannot reach " + url + ": " + reason};
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty body may come as a null pointer, which std::string must not be given. Passing the
  // size keeps zero bytes inside images. The copy is made before the bytes are released.
  Answer answer{soup_message_get_status(message.get()), "", std::string(data ? data : "", size)};
  g_bytes_unref(bytes);
  // Parameters are left out of the type: "image/png; q=1" gives "image/png". Without the header
  // the type stays empty.
  const char* type = soup_message_headers_get_content_type(
      soup_message_get_response_headers(message.get()), nullptr);
  if (type) answer.content_type = type;
  return answer;
}

}  // namespace

struct HttpService::Session {
  GPtr<SoupSession> soup{soup_session_new_with_options("timeout", kTimeoutSeconds, "user-agent",
                                                       "plotloom-export", nullptr)};
};

HttpService::HttpService(std::string base_url, std::string token)
    : session_(std::make_unique<Session>()),
      base_url_(std::move(base_url)),
      token_(std::move(token)) {}

// Defined here because unique_ptr can delete a Session only where the struct is complete; the
// header just declares it.
HttpService::~HttpService() = default;

Outcome<nlohmann::json> HttpService::get(const std::string& path) {
  return json_answer("GET", path, nullptr);
}

Outcome<nlohmann::json> HttpService::post(const std::string& path, const nlohmann::json& body) {
  const std::string text = body.dump();
  return json_answer("POST", path, &text);
}

Outcome<nlohmann::json> HttpService::json_answer(const char* method, const std::string& path,
                                                 const std::string* request) {
  auto answer = send(session_->soup.get(), method, base_url_ + path, token_, request);
  if (!answer.ok()) return answer.failure();
  // The false turns exceptions off, so bad JSON comes back as a discarded value and is tested for
  // below.
  auto body = nlohmann::json::parse(answer.value().body, nullptr, false);
  if (body.is_discarded())
    return Failure{ExitStatus::Network, "the service answered " + path +
                                            " with something that is not JSON (HTTP " +
                                            std::to_string(answer.value().status) + ")"};
  // The status is not checked once the body parses: a 404 with a JSON body is returned as a
  // success, and callers have to read the error from the JSON.
  return body;
}

Outcome<Download> HttpService::download(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    return Failure{ExitStatus::Failed, "not a web address: " + url};
  // Image addresses are public, as for the window's <img> elements: no token goes with them.
  auto answer = send(session_->soup.get(), "GET", url, "");
  if (!answer.ok()) return answer.failure();
  // Here, unlike in json_answer, only 200 will do, so an error page is never passed on as a
  // picture.
  if (answer.value().status != 200)
    return Failure{ExitStatus::Failed, url + ": HTTP " + std::to_string(answer.value().status)};
  return Download{answer.value().content_type, std::move(answer.value().body)};
}

}  // namespace plotloom::exporter
