/*
 * Splits a "branch:" target into repository, path and line range, and asks git whether its
 * repository and branch exist. The function from as_link_check goes through check_branch_link to
 * BranchLinkChecker::check, which parses the target, resolves the repository and matches the path
 * against its local branches. The book's root and the branch lists are kept between calls, under
 * one lock.
 */
#include "book/branch_links.hpp"

#include <charconv>

#include "book/book.hpp"
#include "git/branches.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

constexpr std::string_view branch_prefix = "branch:";

// std::from_chars takes no "+", so one is stripped first; "++5", "5x" and numbers above 4294967295
// give none.
std::optional<std::uint32_t> line_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> line_range(std::string_view fragment) {
  if (!fragment.starts_with('L')) return std::nullopt;
  fragment.remove_prefix(1);
  // Without a dash both ends read the same text: "L5" gives 5 to 5, while "L5-" has an empty end
  // and gives none.
  std::string_view first_text = fragment;
  std::string_view last_text = fragment;
  if (auto dash = fragment.find('-'); dash != std::string_view::npos) {
    first_text = fragment.substr(0, dash);
    last_text = fragment.substr(dash + 1);
    while (last_text.starts_with('L')) last_text.remove_prefix(1);
  }
  auto first = line_number(first_text);
  auto last = line_number(last_text);
  if (!first || !last || *first < 1 || *first > *last) return std::nullopt;
  return std::pair{*first, *last};
}

}  // namespace

std::optional<BranchLink> parse_branch_link(std::string_view target) {
  if (target.size() < branch_prefix.size() || !target.starts_with(branch_prefix)) return std::nullopt;
  std::string_view rest = target.substr(branch_prefix.size());
  std::optional<std::string_view> fragment;
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  // Decoded only after the cut at "#", so an encoded "%23" stays in the path instead of starting a
  // fragment.
  std::string body = render::percent_decode_link(rest);
  BranchLink link;
  std::string path = body;
  auto at = body.find('@');
  if (at != std::string::npos && at > 0 && body.substr(0, at).find('/') == std::string::npos) {
    link.repository = body.substr(0, at);
    path = body.substr(at + 1);
  }
  auto first = path.find_first_not_of('/');
  auto last = path.find_last_not_of('/');
  link.path = first == std::string::npos ? "" : path.substr(first, last - first + 1);
  // A fragment that is no line range leaves `lines` empty; the link itself still counts.
  if (fragment) link.lines = line_range(*fragment);
  return link;
}

std::optional<std::string> BranchLinkChecker::check(std::string_view target) {
  auto link = parse_branch_link(target);
  if (!link) return std::nullopt;
  std::lock_guard guard(lock_);
  // A flag apart from root_, because finding no root is also an answer to remember.
  if (!root_known_) {
    root_ = git::book_repository_root(git_, book_.dir, book_.repo);
    root_known_ = true;
  }
  auto repository = git::link_repository_root(git_, link->repository, root_);
  if (!repository) return "the link to `" + std::string(target) + "` finds no git repository";
  auto cached = branches_.find(*repository);
  if (cached == branches_.end())
    cached = branches_.emplace(*repository, git::list_local_branches(git_, *repository)).first;
  if (git::match_branch_prefix(link->path, *repository, cached->second)) return std::nullopt;
  return "the link to `" + std::string(target) + "` names no branch of " + repository->string();
}

std::function<std::optional<std::string>(std::string_view)> BranchLinkChecker::as_link_check() {
  return [this](std::string_view target) { return check_branch_link(*this, target); };
}

std::optional<std::string> check_branch_link(BranchLinkChecker& checker, std::string_view target) {
  return checker.check(target);
}

std::string branch_checks_of(const Book& book) {
  // The NUL and "repo:" keep a book without `repo` distinct from one whose `repo` is empty.
  std::string checks = book.dir.native();
  checks += '\0';
  if (book.repo) checks += "repo:" + *book.repo;
  return checks;
}

}  // namespace zenip::book
