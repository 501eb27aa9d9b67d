// Errors as values for the exporter: every failure carries the exit status it ends with and
// one line for the user.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace plotloom::exporter {

enum class ExitStatus : int {
  Ok = 0,
  Failed = 1,       // the service refused, the drama or episode is missing, no output written
  Usage = 2,        // the command line is wrong
  NotSignedIn = 3,  // no stored session, or the service refused it
  Network = 4,      // no answer, or an answer that is not the service's JSON
};

struct Failure {
  ExitStatus status = ExitStatus::Failed;
  std::string message;
};

inline constexpr const char* kNotSignedIn = "not signed in — sign in with the window first";

template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const Failure& failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace plotloom::exporter
