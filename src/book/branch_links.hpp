#pragma once
// Links into a git branch of the book's repository ("branch:main/docs/plan.md#L5-L9",
// "branch:other-repo@feature/x/notes.txt"): their grammar, and the check that runs on
// every link while a page renders and complains when the branch (or the repository)
// is not there. Complaints are warnings of the page, never failures.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "git/choice.hpp"

namespace zenip::book {

struct Book;

struct BranchLink {
  std::string path;  // after the repository, "/" trimmed from both ends
  std::optional<std::string> repository;  // a sibling repository's folder name
  std::optional<std::pair<std::uint32_t, std::uint32_t>> lines;  // first <= last, from 1
  bool operator==(const BranchLink&) const = default;
};

// None when the target is no branch link (it must start with "branch:").
std::optional<BranchLink> parse_branch_link(std::string_view target);

// The state of the check for one rendering of one page: the book's repository root is
// worked out at most once and each repository's branches listed at most once, by the
// renderer's git choice. Not for use by two renderings; one rendering may check from
// several threads at once.
class BranchLinkChecker {
 public:
  // Both must outlive the checker.
  BranchLinkChecker(const Book& book, const git::GitChoice& git) : book_(book), git_(git) {}

  // None when the link is acceptable or no branch link; else the complaint.
  std::optional<std::string> check(std::string_view target);

  // As the renderer takes a link check. The checker must outlive it.
  std::function<std::optional<std::string>(std::string_view)> as_link_check();

 private:
  const Book& book_;
  const git::GitChoice& git_;
  std::mutex lock_;  // guards what follows
  bool root_known_ = false;
  std::optional<std::filesystem::path> root_;
  std::map<std::filesystem::path, std::vector<std::string>> branches_;
};

// The checker's answer for one link target: none when acceptable or no branch link.
std::optional<std::string> check_branch_link(BranchLinkChecker& checker, std::string_view target);

// What a checker of the book checks against (its folder and `repo`), as one text: two
// books with the same text check every link alike.
std::string branch_checks_of(const Book& book);

// The check of renderings that check nothing.
inline std::optional<std::string> no_link_check(std::string_view) { return std::nullopt; }

}  // namespace zenip::book
