#pragma once
// Where the conversations of a review stand now. Each message may point at lines of a
// file (with the commit and an excerpt of the lines as they read then); commits keep
// coming, so the lines move or go. place_review_threads says for each reference in
// which part of the review it lies ("commits", "since" or "worktree"), at which lines,
// and whether it is outdated (its lines could not be found again). File texts at
// commits come through the review cache's line cache, so redrawing a review does not
// read the same files again. Never fails: what cannot be read is outdated.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "model/shared/anchor.hpp"
#include "model/reviews/review_scope.hpp"
#include "review/cache.hpp"

namespace zenip::review {

// One reference of a message, as the server state of reviews hands it in.
struct ThreadReference {
  std::string thread;
  std::optional<std::string> message;  // the reply; none for the first message
  std::filesystem::path file;          // absolute
  std::uint32_t n = 0;
  std::optional<std::string> commit;
  model::Side side = model::Side::new_side;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::optional<std::string> excerpt;
};

// What placing needs of a review.
struct PlacementBasis {
  std::filesystem::path root;
  std::string branch;      // the branch commit
  std::string merge_base;
  std::optional<std::string> since;  // the commit last read, when the review has `since`
  bool worktree = false;             // the review has `uncommitted`
};
PlacementBasis placement_basis(const model::ReviewScope& scope);

std::vector<model::ReviewThreadPlace> place_review_threads(ReviewCache& cache, const git::GitChoice& choice,
                                                           const PlacementBasis& basis,
                                                           const std::vector<ThreadReference>& references);

// The index nearest to `wanted` where all of `excerpt` equals `lines` (trailing white
// space ignored); of two at equal distance the lower. None without a match.
std::optional<std::size_t> nearest_excerpt_match(const std::vector<std::string>& lines,
                                                 const std::vector<std::string>& excerpt, std::size_t wanted);

// Lines split at line feeds, a carriage return before one dropped, no empty last entry.
std::vector<std::string> text_lines(std::string_view text);

// The lines of an excerpt, the referenced lines joined by line feeds: one entry for
// each, a blank one too ("" is one blank line, "a\n" the line a and a blank line).
std::vector<std::string> excerpt_lines(std::string_view excerpt);

}  // namespace zenip::review
