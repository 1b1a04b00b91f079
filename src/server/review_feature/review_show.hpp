#pragma once
// `review.show`: the whole state of a review page for an agent, in one object: the
// branch and its base, the commits, every file with its hunks as diff lines, the
// comments that stand on its lines, what is not committed and what changed since the
// human last read it. Reads only.
#include <string_view>
#include <vector>

#include "model/reviews/review_diff.hpp"
#include "model/reviews/review_results.hpp"

namespace zenip::server {

class ServerState;

model::ReviewShowResult handle_review_show(ServerState& state, std::string_view document, std::string_view page);

// Files as the agent reads them: path, status, add, del, hunks of "+", "-" or " "
// lines, then old_path, binary and large when they apply.
std::vector<model::ReviewShowFile> review_show_files(const std::vector<model::DiffFile>& files);

}  // namespace zenip::server
