/*
 * Builds the error for a missing git program, worded by whether the settings forbid one or the
 * search found none, and recognises it later by its code, not its text.
 */
#include "git/missing.hpp"

namespace zenip::git {

std::string git_missing_message(std::string_view what, bool builtin_only) {
  std::string text(what);
  text += " needs a git program, ";
  if (builtin_only) {
    text += "and config.toml keeps zenip from starting one (git.mode = \"builtin\"). "
            "Undo it under Settings \u203a Integrations \u203a Git.";
  } else {
    text += "and zenip found none. Install Git, or choose it under Settings \u203a Integrations \u203a Git.";
  }
  return text;
}

Error missing_git(std::string_view what, bool builtin_only) {
  return Error::from_body({"git_missing", git_missing_message(what, builtin_only)});
}

// An error may carry no body, so that is tested before the code is read.
bool is_git_missing(const Error& error) { return error.body() && error.body()->code == "git_missing"; }

}  // namespace zenip::git
