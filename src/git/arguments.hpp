#pragma once
// Texts from pages and requests that reach git as arguments. One that begins with "-"
// would be read by git as an option ("--upload-pack=<program>" runs a program), so
// each git-side function refuses it before any process starts, naming what it wanted.
#include <string_view>

namespace zenip::git {

bool looks_like_option(std::string_view argument);

// Each throws when the text begins with "-": "{} is no commit", "{} is no branch",
// "{} is no range of commits", "{} is no remote".
void check_commit(std::string_view revision);
void check_branch(std::string_view branch);
void check_range(std::string_view range);
void check_remote(std::string_view remote);

}  // namespace zenip::git
