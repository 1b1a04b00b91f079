#pragma once
// Checking the links people and agents write in Markdown (messages and pages) against
// a book: finding the local link targets of a text without a full Markdown parser,
// turning one target into a path and a fragment, and saying what it names in the
// book (a page, a diagram a page shows, a plain file) or why it names nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "model/pages/book_outline.hpp"

namespace zenip::render {

// What link checks need to know of a book.
struct LinkBookPage {
  std::string id;
  std::filesystem::path file;
  std::optional<std::filesystem::path> linked_file;  // for a linked page, the file it shows
  std::vector<std::string> diagram_files;            // relative slash paths of the diagram files it shows
};

struct LinkBook {
  std::filesystem::path root{};
  std::vector<LinkBookPage> pages{};       // in book order: the first match wins
  std::vector<std::string> archived_ids{};  // the ids archived pages had before
  // The first page of each page file and linked file, by the path's bytes, and of each
  // diagram file (relative slash path), as `index_link_pages` builds them; when set,
  // links are looked up here instead of scanning the pages (a book's load resolves
  // thousands of links). Open tables: a node set's scattered entries, each with its path
  // on the heap, cost a cache miss or two per link.
  boost::unordered_flat_map<std::string, std::size_t, std::hash<std::string>> page_of_file{};
  boost::unordered_flat_map<std::string, std::size_t, std::hash<std::string>> page_of_diagram{};
};

// Fills `page_of_file` and `page_of_diagram` from `pages`; call again after changing them.
void index_link_pages(LinkBook& book);

// The distinct local link and picture targets of a Markdown text, in the order they
// first appear. Code spans and fenced blocks are skipped, except fences whose first
// word is "questions"; web and mail addresses, bare fragments, targets starting with
// "/" or "<" are left out.
std::vector<std::string> message_link_targets(std::string_view text);
// The same targets as views into `text`, a target written twice given each time: for a
// reader that keeps its own table of the targets it has seen.
std::vector<std::string_view> message_link_target_views(std::string_view text);

// The same scan given a text one line at a time (its "\n"-separated lines, in order,
// the empty one after a final "\n" included), as message_link_target_views walks them.
class MessageLinkLines {
 public:
  // `marked`: whether the line holds a "`" or a "["; a line without either holds no
  // link, and is looked at only for the fences it opens or closes.
  void line(std::string_view line, bool marked) {
    // Most lines are prose, starting with a letter outside any fence: nothing to do.
    if (marked || fence_marker_ != 0 || may_start_fence(line)) read_line(line, marked);
  }
  // The targets of the lines given, as message_link_target_views answers them.
  std::vector<std::string_view> take() &&;

 private:
  // Whether the line's first byte may start a fence's three characters or the link
  // spaces before them.
  static bool may_start_fence(std::string_view line) {
    if (line.empty()) return false;
    const char c = line.front();
    return c == '`' || c == '~' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
  }
  void read_line(std::string_view line, bool marked);

  char fence_marker_ = 0;  // 0: no fence open
  bool fence_questions_ = false;
  std::vector<std::string_view> found_;
};

struct BookLink {
  std::filesystem::path path;
  std::optional<std::string> fragment;
};

// The target's path (percent-decoded, joined to `base`, "." and ".." resolved without
// the file system) and its decoded fragment.
BookLink resolve_book_link(std::string_view target, const std::filesystem::path& base);

// A question a link check asked: of the file system, whether `path` exists; of the
// book, which page a page file names (its own page, a linked page, or an archived
// page's former id) or which page shows a diagram file (`path` holds its relative slash
// path). `exists` says whether something was found, `page` which page. A result that
// asked nothing depends on neither. The path is kept as its text: a page of many links
// keeps many probes.
struct LinkProbe {
  enum class Asked : std::uint8_t { file_exists, page_file, diagram_file };
  Asked asked = Asked::file_exists;
  std::string path;
  bool exists = false;
  std::string page;
};

// What the target names in the book; `broken` says why when it names nothing. Asks the
// file system only whether a file or folder exists; each question, of the file system
// or of the book, is added to `probes` when given.
model::LinkTarget link_target_of(const LinkBook& book, const std::filesystem::path& base, std::string_view target,
                                 std::vector<LinkProbe>* probes = nullptr);

// What the links written in one folder share as they are resolved: worked out once for
// the links of a text rather than for each.
struct LinkBase {
  std::filesystem::path folder;
  bool plain = false;  // an absolute folder of plain names only: a plain target joins as text
  // The folder's path under the book's root ("" for the root itself) when it lies plainly
  // there, as valid UTF-8; none otherwise.
  std::optional<std::string> below_root;
};
LinkBase link_base(const LinkBook& book, const std::filesystem::path& folder);

// link_target_of for a target written in `base`'s folder.
model::LinkTarget link_target_of(const LinkBook& book, const LinkBase& base, std::string_view target,
                                 std::vector<LinkProbe>* probes = nullptr);

// Whether the file system and `book` still answer every probe as they did.
bool link_probes_hold(const LinkBook& book, const std::vector<LinkProbe>& probes);

// What a caller knows still answers as it did when the probes were taken, so that
// checking them asks less: the book (its pages, their files and diagram files, the
// archived ids, all alike), and the files `file_unchanged` says are (none: every file
// is asked again).
struct ProbesKnown {
  bool book_unchanged = false;
  const std::function<bool(const std::filesystem::path&)>* file_unchanged = nullptr;
};
bool link_probes_hold(const LinkBook& book, const std::vector<LinkProbe>& probes, const ProbesKnown& known);

}  // namespace zenip::render
