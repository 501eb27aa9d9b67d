// Errors as values for the exporter: the shell's `Result`, with every failure carrying the
// exit status it ends with beside its one line for the user.
#pragma once

#include <string>

#include "result.h"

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
using Outcome = Result<T, Failure>;

}  // namespace plotloom::exporter
