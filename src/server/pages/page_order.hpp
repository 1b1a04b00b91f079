#pragma once
// Writing the order of one place of the book (the top, a folder, or a parent page's
// sub pages): its complete list of siblings is numbered 1, 2, 3, … and each number is
// written where the item keeps it (a page in its front matter's `order`, a folder in
// the `order` of its `[[sections]]` entry of zenip.toml). Items that carry their number
// already are not touched, so a drag writes only the files whose place changed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

struct FolderItem {
  std::string id;  // the folder's path in the book, names joined by "/"
  bool operator==(const FolderItem&) const = default;
};
struct PageItem {
  std::string key;
  std::filesystem::path file;
  bool operator==(const PageItem&) const = default;
};
using OrderItem = std::variant<FolderItem, PageItem>;

// What happens to one page's `parent` in the same pass: none of `set` and `remove`
// keeps it.
struct ParentChange {
  std::string key;
  std::optional<std::string> set;  // the parent page's file, relative to the page's folder
  bool remove = false;
};

// Where an item goes among `items`: before the page `before` when given (the end when
// it is no item here), else before the folder `before_section` (the end when it is
// none), else the end.
std::size_t insert_position(const std::vector<OrderItem>& items, const std::optional<std::string>& before,
                            const std::optional<std::string>& before_section);

// The `[[sections]]` entry of `folder` with `key` set to `value_text`; an entry is
// appended (after an empty line) when there is none. Fails as the book file's edits.
std::string write_book_sections(std::string_view text, std::string_view folder, std::string_view key,
                                std::string_view value_text);

// Numbers the items in list order. Page files are written as the server's own merged
// writes, the book file last and only when it changed. A book file that exists but
// cannot be read fails "reading <path>: …" and is never written anew; a page that
// cannot be read fails "cannot read <path>". Files written before a failure stay.
void write_page_order(ServerState& state, const std::filesystem::path& root, const std::vector<OrderItem>& items,
                      const ParentChange& parent);

}  // namespace zenip::server::pages
