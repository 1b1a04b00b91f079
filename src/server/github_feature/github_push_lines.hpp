#pragma once
// What GitHub reviewers already said on the lines a human's message refers to: for
// each reference to lines of a file (or to a whole file) of a repository, the cached
// GitHub review threads of that repository on the same lines and side (or on the whole
// file), one push line each, so the agent reads the reviewers beside the message.
// Reads only the reviews' cache (which guards itself); never the state lock.
#include <string>
#include <vector>

#include "model/shared/reference.hpp"

namespace zenip::review {
class ReviewCache;
}

namespace zenip::server {

// "  on GitHub at ref [n], resolved: author, pending: \"body\" · ...", in reference
// order, then cache order. Bodies have their white space collapsed and are cut after
// 600 characters with "...".
std::vector<std::string> github_review_push_lines(const review::ReviewCache& cache,
                                                  const std::vector<model::Reference>& references);

}  // namespace zenip::server
