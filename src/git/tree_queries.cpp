/*
 * Lists a folder or measures an object as of a commit. list_tree and object_size each pick the
 * route by choice.reads: with a program set they run git and parse its output, otherwise they ask
 * the built-in reader. The two parsers work on text alone and keep no state.
 */
#include "git/tree_queries.hpp"

#include <charconv>

#include "core/error.hpp"
#include "core/text.hpp"
#include "git/builtin_reader.hpp"
#include "git/run.hpp"

namespace zenip::git {

// The record "040000 tree 1a2b", TAB, "src" yields the name "src" marked as a folder. Blobs and
// submodule commits both count as not a folder.
std::vector<TreeListEntry> parse_tree_listing(std::string_view output) {
  std::vector<TreeListEntry> entries;
  while (!output.empty()) {
    std::size_t end = output.find('\0');
    std::string_view record = output.substr(0, end);
    // The last record may lack its NUL. Adding 1 to npos would wrap to 0 and read the same record
    // forever.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    // Only the first TAB separates, so a TAB inside a file name stays part of the name.
    std::size_t tab = record.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view head = record.substr(0, tab);
    std::size_t first = head.find(' ');
    if (first == std::string_view::npos) continue;
    std::size_t second = head.find(' ', first + 1);
    std::string_view type = head.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                      : second - first - 1);
    entries.push_back({std::string(record.substr(tab + 1)), type == "tree"});
  }
  return entries;
}

std::optional<std::uint64_t> parse_object_size(std::string_view output) {
  std::string_view text = text::trim(output);
  // from_chars accepts no plus sign. It also stops at the first non-digit, hence the end check
  // below: "+12" gives 12, while "12x", "-5" and a number beyond 64 bits give none.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t size = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return size;
}

std::vector<TreeListEntry> list_tree(const GitChoice& choice, const std::filesystem::path& top,
                                     std::string_view commit, std::string_view rel) {
  if (!choice.reads) return builtin_list_tree(choice.repositories.get(), top, commit, rel);
  // The form commit:folder names the folder's own tree, so the entries come back without the
  // folder in front.
  std::string spec = rel.empty() ? std::string(commit) : std::string(commit) + ":" + std::string(rel);
  return parse_tree_listing(run_git(*choice.reads, top, {"ls-tree", "-z", spec}));
}

std::uint64_t object_size(const GitChoice& choice, const std::filesystem::path& top, std::string_view commit,
                          std::string_view rel) {
  if (!choice.reads) return builtin_object_size(choice.repositories.get(), top, commit, rel);
  std::string output = git_output(*choice.reads, top, {"cat-file", "-s", std::string(commit) + ":" + std::string(rel)});
  auto size = parse_object_size(output);
  if (!size) throw Error("git named no size for " + std::string(rel));
  return *size;
}

}  // namespace zenip::git
