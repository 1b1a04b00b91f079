#pragma once
// The error of an operation that needs a git program and has none. It travels as a
// zenip::Error carrying the code "git_missing", so the API answers it with that code
// and every layer in between can tell it from other failures.
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace zenip::git {

// `what` names the operation as a phrase that can start a sentence ("Running git",
// "Listing the worktrees"); `builtin_only` is true when git.mode = "builtin" keeps
// zenip from starting any program, false when the search found none.
std::string git_missing_message(std::string_view what, bool builtin_only);
Error missing_git(std::string_view what, bool builtin_only);
bool is_git_missing(const Error& error);

}  // namespace zenip::git
