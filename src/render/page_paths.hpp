#pragma once
// Page paths and file links: how a book names its pages (ids from file paths) and its
// files (slash paths relative to the book, "@up" for each step up), and how a link or
// picture written in a page becomes the address the pages open. Only text work: nothing
// here touches the file system, and nothing fails.
//
// Two hardenings over the plain rules: a target that is absolute only once its "%"
// escapes are decoded ("%2Fetc%2Fpasswd") names no file, and the segments of the
// addresses we write are percent-encoded, so a file "a#b.png" or "50%.png" is served
// as itself rather than cut at its "#" or decoded twice.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/page_id_set.hpp"

namespace zenip::render {

// The book's lookups for links.
struct LinkLookups {
  PageIdSet page_ids;
  std::unordered_set<std::string> archived_ids;        // the ids archived pages had before
  std::map<std::filesystem::path, std::string> linked_files;  // a linked page's file -> its page id
};

// The components of `path` relative to `base` ("..", then names), as texts.
std::vector<std::string> relative_components(const std::filesystem::path& path, const std::filesystem::path& base);

// The path relative to the book root, "/"-joined, each step up written "@up".
std::string relative_slash_path(const std::filesystem::path& path, const std::filesystem::path& root);

// The same for a path given as its text; a path is made only when the text does not
// lie plainly under the root.
std::string relative_slash_text(const std::string& path, const std::filesystem::path& root);

// The page id of a file: its slash path without ".md" or ".markdown"; a file outside the
// book gets "linked/" and its path with the steps up dropped.
std::string page_path_of_file(const std::filesystem::path& file, const std::filesystem::path& root);

// Whether a "/"-separated text has no empty, "." or ".." segment (so none at either
// end): joining it to a folder of such segments needs no lexical work.
bool plain_slash_segments(std::string_view text);

// "%" escapes decoded; the bytes then read as UTF-8 (invalid sequences become U+FFFD).
std::string percent_decode_link(std::string_view text);

// The same, as a view: `text` itself when it holds no escape and is valid UTF-8 (most
// link targets), else the decoded text, kept in `storage`.
std::string_view percent_decoded_view(std::string_view text, std::string& storage);

// The folder joined with a relative path: "." dropped, ".." removing the name before it.
std::filesystem::path join_lexically(const std::filesystem::path& folder, const std::filesystem::path& relative);

// Where a link or picture target of a page points: none for web and mail addresses,
// "data:" and "branch:" targets, fragments, and targets absolute before or after
// decoding; else the decoded target joined to `page_folder`.
std::optional<std::filesystem::path> resolve_link_path(std::string_view target, const std::filesystem::path& page_folder);

// "/api/file/{document}/{relative slash path}", each segment percent-encoded.
std::string file_address(std::string_view document, const std::filesystem::path& file, const std::filesystem::path& root);

struct LinkRewrite {
  enum class Kind { unchanged, address, missing_page };
  Kind kind = Kind::unchanged;
  std::string target;  // for address and missing_page
};

// A page id a rewrite asked the book's lookups about, and whether they knew it. A
// rendering that records these can be taken again while the same ids answer alike.
struct AskedPageId {
  std::string id;
  bool known = false;
  bool operator==(const AskedPageId&) const = default;
};

// What the common page link needs of the page it is written in, the same for all its
// links: the page folder's path under the book root ("" for the root itself), none when
// the folder or the root is not plainly spelled or a ".md" file is a diagram (the links
// then take the general rules).
struct PageLinkFolder {
  std::optional<std::string> plain_below;
};
PageLinkFolder page_link_folder(const std::filesystem::path& page_folder, const std::filesystem::path& root,
                                const std::function<bool(std::string_view)>* is_diagram_extension);

// What the pages need to know to rewrite a target written in one page.
struct LinkPlace {
  const std::filesystem::path& page_folder;
  const std::filesystem::path& root;
  std::string_view document;
  const LinkLookups* lookups = nullptr;  // none: no page is known
  // Whether a file name's extension (ASCII lower case) is a diagram format's; none: no
  // file is a diagram.
  const std::function<bool(std::string_view)>* is_diagram_extension = nullptr;
  // When given, every page id looked up in `lookups` is added here with its answer.
  std::vector<AskedPageId>* asked = nullptr;
  // Off when only what the rewrite asks is wanted: the common page link's address is not
  // written (its kind and its question stay as they are).
  bool address = true;
  // When given, page_link_folder of this place, worked out once for all its links.
  const PageLinkFolder* folder = nullptr;
  // When given, the diagram files the page shows as figures (slash paths under the
  // book): a link to another diagram file leads to the file, its figure being nowhere on
  // the page. None: every diagram file counts as shown.
  const std::unordered_set<std::string>* shown_diagrams = nullptr;
};

// Whether the lookups know a page id (a page or an archived page's former id); the
// question is recorded in `place.asked` when given.
bool knows_page_id(const LinkPlace& place, std::string id);

// The address a link target opens: a diagram file's figure on the page ("#figure-..."),
// a page ("/d/{document}/p/{id}" with its fragment), or a file's address (a diagram
// file the page does not show too).
LinkRewrite rewrite_link_target(std::string_view target, const LinkPlace& place);

// The files a Markdown text's links and pictures point at, joined to `folder`, in page
// order, duplicates kept. Targets with a ":" or a leading "/" are skipped.
std::vector<std::filesystem::path> local_link_files(std::string_view markdown, const std::filesystem::path& folder);

}  // namespace zenip::render
