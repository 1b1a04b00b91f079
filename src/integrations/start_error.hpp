#pragma once
// The system's reason why an outside program could not be started, without the
// child-process runner's "<program>: " in front, for messages that name the program
// in their own words.
#include "core/error.hpp"

namespace zenip::integrations {

// A program that is not on PATH gives the system's "No such file or directory".
Error start_failure_reason(const Error& start_error);

}  // namespace zenip::integrations
