// Errors as values: every fallible core operation answers a value or a description.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace plotloom {

struct Error {
  std::string message;
};

// `E` is the error's type: `Error` in the shell; a program that needs more than the message
// (the exporter's exit status) names its own, which must still have a `message`.
template <typename T, typename E = Error>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(E error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const std::string& error() const { return failure().message; }
  // The whole error, to hand on unchanged.
  const E& failure() const { return std::get<E>(state_); }

 private:
  std::variant<T, E> state_;
};

struct Unit {};

}  // namespace plotloom
