/*
 * Writes the lines that tell which GitHub review threads lie on the code a set of references
 * points to. Each reference is reduced to a path inside its repository and a covered range, then
 * held against the threads cached for that repository. The threads come from the cache passed in;
 * nothing is fetched here. References without a file, a usable path or a fitting anchor add no
 * lines.
 */
#include "server/github_feature/github_push_lines.hpp"

#include <fmt/format.h>

#include <optional>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/reviews/github_thread.hpp"
#include "review/cache.hpp"
#include "server/peek/peek_project.hpp"

namespace zenip::server {
namespace {

constexpr std::size_t github_body_characters = 600;

// What a reference covers: lines on one side, or the file as a whole.
struct Covered {
  // When this is set, `start`, `end` and `side` mean nothing and thread_matches does not read
  // them.
  bool whole_file = false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  model::Side side = model::Side::new_side;
};

// A source anchor without a side counts as the new side. A document anchor covers the file only
// when it names no part; other anchors cover nothing.
std::optional<Covered> covered_by(const model::Anchor& anchor) {
  if (const auto* source = std::get_if<model::AnchorSource>(&anchor)) {
    return Covered{false, source->start_line, source->end_line, source->side.value_or(model::Side::new_side)};
  }
  if (const auto* document = std::get_if<model::AnchorDocument>(&anchor); document && !document->part) {
    return Covered{true, 0, 0, model::Side::new_side};
  }
  return std::nullopt;
}

bool thread_matches(const model::GithubThread& thread, const std::string& path, const Covered& covered) {
  if (thread.path != path) return false;
  if (covered.whole_file) return thread.on_file;
  return !thread.on_file && !thread.outdated && thread.side == covered.side && covered.end >= thread.start &&
         thread.end >= covered.start;
}

std::string github_body_text(std::string_view body) {
  // White space is collapsed first, so runs of blanks do not use up the limit. A text of exactly
  // 600 characters stays whole; a longer one is cut to 600 and gets "...".
  const std::string collapsed = text::collapse_white_space(body);
  const std::string_view head = text::first_chars(collapsed, github_body_characters);
  return head.size() < collapsed.size() ? std::string(head) + "..." : collapsed;
}

std::string github_thread_line(std::uint32_t n, const model::GithubThread& thread) {
  std::string comments;
  for (const auto& comment : thread.comments) {
    if (!comments.empty()) comments += " \u00B7 ";
    comments += fmt::format("{}{}: \"{}\"", comment.author, comment.pending ? ", pending" : "",
                            github_body_text(comment.body));
  }
  return fmt::format("  on GitHub at ref [{}]{}: {}", n, thread.resolved ? ", resolved" : "", comments);
}

// The cached threads of a repository.
std::vector<model::GithubThread> cached_threads(const review::ReviewCache& cache, const std::filesystem::path& root) {
  return cache.review_cache_lookup(root);
}

}  // namespace

std::vector<std::string> github_review_push_lines(const review::ReviewCache& cache,
                                                  const std::vector<model::Reference>& references) {
  std::vector<std::string> lines;
  for (const auto& reference : references) {
    if (!reference.file) continue;
    const auto relative = peek::relative_inside(reference.file->path.lexically_normal(), reference.file->root);
    if (!relative || relative->empty()) continue;
    const auto covered = covered_by(reference.anchor);
    if (!covered) continue;
    const std::string path = relative->generic_string();
    // Lines follow the references' order, then the cache's. A thread met by two references appears
    // twice, once under each number.
    for (const auto& thread : cached_threads(cache, reference.file->root)) {
      if (thread_matches(thread, path, *covered)) lines.push_back(github_thread_line(reference.n, thread));
    }
  }
  return lines;
}

}  // namespace zenip::server
