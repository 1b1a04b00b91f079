/*
 * Four check functions hand their text to one shared refusal, which throws an Error built from the
 * text and the noun for what was wanted.
 */
#include "git/arguments.hpp"

#include <string>

#include "core/error.hpp"

namespace zenip::git {

namespace {

void refuse_option(std::string_view argument, std::string_view is_no) {
  if (looks_like_option(argument)) throw Error(std::string(argument) + " is no " + std::string(is_no));
}

}  // namespace

// An empty text passes, since it has no leading dash.
bool looks_like_option(std::string_view argument) { return argument.starts_with('-'); }

void check_commit(std::string_view revision) { refuse_option(revision, "commit"); }
void check_branch(std::string_view branch) { refuse_option(branch, "branch"); }
void check_range(std::string_view range) { refuse_option(range, "range of commits"); }
void check_remote(std::string_view remote) { refuse_option(remote, "remote"); }

}  // namespace zenip::git
