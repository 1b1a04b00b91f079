/*
 * Finds the lines a review message refers to again in the text its review compares now.
 * place_review_threads first maps each reference to one version of its file, a commit or the disk,
 * then loads the missing texts commit by commit, and only then compares excerpts. Texts travel as
 * shared, immutable line vectors, held both by the review cache, which outlives the call, and by a
 * map that lives for one call. In the one-file reads, a text that cannot be had becomes a null
 * pointer, which ends as an outdated place and not as an error.
 */
#include "review/place_threads.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/files_at_commit.hpp"
#include "git/queries.hpp"

namespace zenip::review {

namespace {

using Lines = std::shared_ptr<const std::vector<std::string>>;

// `reference` points into the caller's vector, which must stay unchanged while these objects live.
// `current` settles the outdated flag only for a reference without an excerpt; with one, the
// comparison of lines settles it.
struct Classified {
  const ThreadReference* reference;
  std::string path;  // relative to the root
  std::string part;
  std::optional<std::string> version;  // the commit to look in; none: the file on disk
  bool current = false;
};

// The result is a view into the argument, so comparing copies nothing. A line of white space alone
// becomes empty and equals a blank one; leading white space stays, so a line indented anew does
// not match.
std::string_view without_trailing_space(std::string_view line) {
  auto end = line.find_last_not_of(" \t\r\f\v");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// Starts from the new side of the commits, not current, and changes only what differs. The merge
// base is tested before `since`, so a commit that is both is placed in "commits".
Classified classify(const PlacementBasis& basis, const ThreadReference& reference, std::string path) {
  Classified c{&reference, std::move(path), "commits", basis.branch, false};
  bool new_side = reference.side == model::Side::new_side;
  if (!reference.commit) {
    if (new_side && basis.worktree) {
      c.part = "worktree";
      c.version.reset();
      c.current = true;
    } else if (!new_side) {
      c.version = basis.merge_base;
    }
    return c;
  }
  const std::string& commit = *reference.commit;
  if (new_side) {
    // The text searched is that of the branch commit even when the message was written at an older
    // one: the excerpt then tells whether the lines survived.
    c.current = commit == basis.branch;
  } else if (commit == basis.merge_base) {
    c.version = basis.merge_base;
    c.current = true;
  } else if (basis.since && commit == *basis.since) {
    c.part = "since";
    c.version = *basis.since;
    c.current = true;
  } else if (basis.worktree && commit == basis.branch) {
    // The old side of uncommitted changes is the branch commit itself, so the version set at the
    // start stays.
    c.part = "worktree";
    c.current = true;
  } else {
    // An old-side commit that the review does not compare against is looked up in the present
    // merge base and is not current.
    c.version = basis.merge_base;
  }
  return c;
}

// One immutable vector can be held by the cache and the memo together without a second copy.
Lines split_shared(std::string_view text) { return std::make_shared<const std::vector<std::string>>(text_lines(text)); }

// This call's texts by (commit, or "" for the disk, and path): the line cache keeps
// only 64 files, so a batch larger than that is kept here for the rest of the call.
using Memo = std::map<std::pair<std::string, std::string>, Lines>;

// Reads the missing files of one commit in one batch when two or more are missing.
void prefetch(ReviewCache& cache, const git::GitChoice& choice, const PlacementBasis& basis,
              const std::vector<Classified>& classified, Memo& memo) {
  std::map<std::string, std::vector<std::string>> by_commit;
  for (const auto& c : classified) {
    // A reference without an excerpt is never compared with a text, and one on the disk has no
    // commit to batch by, so neither is collected.
    if (c.reference->excerpt && c.version) by_commit[*c.version].push_back(c.path);
  }
  for (auto& [commit, paths] : by_commit) {
    std::vector<std::string> missing;
    for (const auto& path : paths) {
      if (auto lines = cache.cached_lines(basis.root, commit, path)) {
        memo.emplace(std::make_pair(commit, path), std::move(lines));
      } else {
        missing.push_back(path);
      }
    }
    // Several messages may refer to one file; without sorting and dropping duplicates it would be
    // requested more than once and could count as two missing files.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    // A single missing file is left to lines_at_commit. A commit that begins with "-" is not
    // handed on, since git could read it as an option.
    if (missing.size() < 2 || commit.starts_with('-')) continue;
    auto texts = git::files_at_commit(choice, basis.root, commit, missing);
    for (std::size_t i = 0; i < missing.size() && i < texts.size(); ++i) {
      // A file without a text gets no memo entry, so place_review_threads asks for it once more
      // through lines_at_commit.
      if (!texts[i]) continue;
      auto lines = split_shared(*texts[i]);
      cache.remember_lines(basis.root, commit, missing[i], lines);
      memo.emplace(std::make_pair(commit, missing[i]), std::move(lines));
    }
  }
}

// Null stands for a text that could not be read, which place_one turns into an outdated place.
// Only Error is caught; other exceptions pass through.
Lines lines_at_commit(ReviewCache& cache, const git::GitChoice& choice, const PlacementBasis& basis,
                      const std::string& commit, const std::string& path) {
  if (auto lines = cache.cached_lines(basis.root, commit, path)) return lines;
  if (commit.starts_with('-')) return nullptr;
  try {
    auto lines = split_shared(git::file_at_commit(choice, basis.root, commit, path));
    cache.remember_lines(basis.root, commit, path, lines);
    return lines;
  } catch (const Error&) {
    return nullptr;
  }
}

model::ReviewThreadPlace place_one(const Classified& c, const Lines& lines) {
  const ThreadReference& r = *c.reference;
  model::ReviewThreadPlace place{r.thread, r.message, r.n, c.part, c.path, r.side, r.start, r.end, !c.current};
  if (!r.excerpt) return place;
  // Set before the early return below, so that an unread file counts as outdated; only a match
  // clears it.
  place.outdated = true;
  auto excerpt = excerpt_lines(*r.excerpt);
  if (!lines || excerpt.empty()) return place;
  const std::size_t k = excerpt.size();
  // Line numbers count from 1 and indexes from 0. A start of 0 is taken as index 0, as subtracting
  // would wrap the unsigned value.
  const std::size_t s = r.start == 0 ? 0 : r.start - 1;
  // Must hold before std::equal runs, which would otherwise read past the last line.
  bool fits = r.end >= r.start && lines->size() >= s + k;
  if (fits && std::equal(excerpt.begin(), excerpt.end(), lines->begin() + static_cast<std::ptrdiff_t>(s),
                         [](const auto& a, const auto& b) {
                           return without_trailing_space(a) == without_trailing_space(b);
                         })) {
    place.outdated = false;
    return place;
  }
  if (auto found = nearest_excerpt_match(*lines, excerpt, s)) {
    place.start = static_cast<std::uint32_t>(*found + 1);
    place.end = static_cast<std::uint32_t>(*found + k);
    place.outdated = false;
  }
  return place;
}

// Works on the path's text alone: the disk is not asked and links are not resolved. With root /r,
// /r/a/../b.txt gives "b.txt", while /x/f gives "../x/f" and so none, as does the root itself.
std::optional<std::string> inside_root(const std::filesystem::path& root, const std::filesystem::path& file) {
  auto relative = file.lexically_normal().lexically_relative(root.lexically_normal());
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  std::string text = relative.generic_string();
  return text::is_valid_utf8(text) ? text : std::string(relative.generic_string());
}

}  // namespace

// The returned strings own their bytes, so the lines may stay in the cache after `text` is gone.
std::vector<std::string> text_lines(std::string_view text) {
  auto lines = text::split_lines_without_cr(text, text::LineEnds::final_feed_ends);
  return {lines.begin(), lines.end()};
}

std::vector<std::string> excerpt_lines(std::string_view excerpt) {
  auto lines = text::split_lines_without_cr(excerpt, text::LineEnds::every_feed);
  return {lines.begin(), lines.end()};
}

// Tries each start from the top. With `wanted` 9 and matches at 6 and 12, both are 3 away; 6 is
// found first and the strict comparison keeps it.
std::optional<std::size_t> nearest_excerpt_match(const std::vector<std::string>& lines,
                                                 const std::vector<std::string>& excerpt, std::size_t wanted) {
  const std::size_t k = excerpt.size();
  // An empty excerpt would match at every index, so it counts as no match.
  if (k == 0 || k > lines.size()) return std::nullopt;
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (std::size_t p = 0; p + k <= lines.size(); ++p) {
    bool equal = true;
    for (std::size_t i = 0; i < k && equal; ++i) {
      equal = without_trailing_space(lines[p + i]) == without_trailing_space(excerpt[i]);
    }
    if (!equal) continue;
    // Subtracts the smaller from the larger because the indexes are unsigned.
    std::size_t distance = p > wanted ? p - wanted : wanted - p;
    if (!best || distance < best_distance) {
      best = p;
      best_distance = distance;
    }
  }
  return best;
}

PlacementBasis placement_basis(const model::ReviewScope& scope) {
  PlacementBasis basis{scope.root, scope.branch.sha, scope.merge_base, std::nullopt, scope.uncommitted.has_value()};
  if (scope.since) basis.since = scope.since->from;
  return basis;
}

// The result keeps the order of the references but can be shorter: one whose file lies outside the
// root is dropped, so callers cannot pair the two by index.
std::vector<model::ReviewThreadPlace> place_review_threads(ReviewCache& cache, const git::GitChoice& choice,
                                                           const PlacementBasis& basis,
                                                           const std::vector<ThreadReference>& references) {
  std::vector<Classified> classified;
  for (const auto& reference : references) {
    if (auto path = inside_root(basis.root, reference.file)) classified.push_back(classify(basis, reference, *path));
  }
  if (classified.empty()) return {};
  Memo memo;
  prefetch(cache, choice, basis, classified, memo);
  std::vector<model::ReviewThreadPlace> places;
  for (const auto& c : classified) {
    Lines lines;
    if (c.reference->excerpt) {
      auto key = std::make_pair(c.version.value_or(""), c.path);
      if (auto found = memo.find(key); found != memo.end()) {
        lines = found->second;
      } else {
        if (c.version) {
          lines = lines_at_commit(cache, choice, basis, *c.version, c.path);
        } else if (auto text = fs::read_regular_file(basis.root / c.path)) {
          lines = split_shared(*text);
        }
        // Null is stored too, so a file that cannot be read is not tried again for the next
        // message on it.
        memo.emplace(key, lines);
      }
    }
    places.push_back(place_one(c, lines));
  }
  return places;
}

}  // namespace zenip::review
