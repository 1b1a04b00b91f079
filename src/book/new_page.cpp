/*
 * Builds the text of a new page and finds the `order` number that places it last among its
 * siblings. The number is one more than the greatest found in the orders the load kept, in the
 * files of pages it did not read, and in the book file's section tables. Page shapes are tried
 * first, and the full page records take over when the shapes cannot settle the answer. The front
 * matter readers are layered from file to text to lines, so a caller enters at the layer matching
 * what it already holds.
 */
#include "book/new_page.hpp"

#include <system_error>

#include "book/book_file.hpp"
#include "book/book_walk.hpp"
#include "core/fs_ops.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/page_shapes.hpp"
#include "book/work_pool.hpp"
#include "config/toml.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::book {
namespace {

// A book file that cannot be read counts as empty, so sections then add no order and the page
// still gets its number from its sibling pages.
std::string read_book_file_text(const std::filesystem::path& root) {
  try {
    return fs::read_file_if_exists(root / book_file_name).value_or("");
  } catch (const Error&) {
    return {};
  }
}

// Starting from none rather than zero lets negative orders count: a lone -5 becomes the greatest,
// and the next order is -4.
void raise(std::optional<std::int64_t>& greatest, std::optional<std::int64_t> order) {
  if (order && (!greatest || *order > *greatest)) greatest = order;
}

}  // namespace

std::string new_page_source(const std::optional<std::string>& parent, std::optional<std::int64_t> order) {
  std::string text = "# Untitled\n";
  if (order) text = set_front_matter_order_number(text, *order);
  if (parent) text = set_front_matter_property(text, "parent", model::PropertyValue(*parent));
  return text;
}

std::optional<std::int64_t> front_matter_order(const std::filesystem::path& file) {
  std::optional<std::string> text;
  try {
    text = fs::read_file(file);
  } catch (const Error&) {
    return std::nullopt;
  }
  return front_matter_order_of_text(*text);
}

std::optional<std::int64_t> front_matter_order_of_text(std::string_view text) {
  if (!text::is_valid_utf8(text)) return std::nullopt;
  return front_matter_order_of_utf8(text);
}

// The text must already be valid UTF-8; nothing here checks it.
std::optional<std::int64_t> front_matter_order_of_utf8(std::string_view text) {
  // Only the front matter's lines are split: the page below it is never looked at.
  const auto place = markdown::front_matter_place(text);
  if (!place) return std::nullopt;
  return front_matter_order_of_lines(text::split_lines(place->lines, text::LineEnds::final_feed_ends));
}

std::optional<std::int64_t> front_matter_order_of_lines(const std::vector<std::string_view>& content) {
  for (const auto& entry : markdown::parse_front_matter_entries(content)) {
    // The first `order` key decides, in any letter case. If its value is missing, a list or no
    // number, the result is none, even when a later `order` key holds a number.
    if (!text::equals_ascii_caseless(text::trim(entry.key), "order")) continue;
    if (!entry.value) return std::nullopt;
    const auto* one = std::get_if<std::string>(&*entry.value);
    return one ? markdown::parse_order_number(text::trim(*one)) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::int64_t> page_file_order(const Book& book, std::size_t index) {
  // `page_orders` runs parallel to the pages, so an index is trusted only while both sizes agree.
  // A known entry without an order returns none and spares reading the file.
  if (book.page_orders.size() == book.outline.pages.size() && book.page_orders[index].known)
    return book.page_orders[index].order;
  return front_matter_order(book.outline.pages[index].path);
}

std::optional<std::int64_t> section_order_in_book_file(std::string_view book_file_text, std::string_view folder) {
  auto parsed = toml::parse(book_file_text);
  if (!parsed) return std::nullopt;
  const auto* sections = parsed->find("sections");
  if (sections == nullptr || sections->kind() != toml::Kind::array) return std::nullopt;
  for (const auto& table : sections->as_array()) {
    if (table.kind() != toml::Kind::table) continue;
    const auto* id = table.find("id");
    if (id == nullptr || id->kind() != toml::Kind::string || id->as_string() != folder) continue;
    const auto* order = table.find("order");
    // Only a TOML integer counts: `order = "3"` gives none, and the search ends at this first
    // table with the folder's id.
    if (order == nullptr || order->kind() != toml::Kind::integer) return std::nullopt;
    return order->as_integer();
  }
  return std::nullopt;
}

namespace {

// The greatest `order` among top-level pages of a folder: of those whose order the load
// read, and the pages whose texts it did not read, which are read for theirs.
struct FolderOrders {
  std::optional<std::int64_t> greatest;
  // These point into the book's own page list, so they hold only while that book lives and its
  // pages stay put.
  std::vector<const Page*> unread;
};

bool is_top_level_in(const Page& page, const std::optional<std::string>& folder) {
  return !page.parent && page.section == folder;
}

// From the records of every page.
FolderOrders folder_orders_of_records(const Book& book, const std::optional<std::string>& folder) {
  const bool kept = book.page_orders.size() == book.outline.pages.size();
  FolderOrders found;
  std::size_t i = 0;
  for (auto page = book.outline.pages.begin(); page != book.outline.pages.end(); ++page, ++i) {
    if (!is_top_level_in(*page, folder)) continue;
    if (kept && book.page_orders[i].known) {
      raise(found.greatest, book.page_orders[i].order);
    } else {
      found.unread.push_back(&*page);
    }
  }
  return found;
}

// From the shapes; none when a hash that matched by chance may have counted: the record
// of the page of the greatest order, and of each unread one, tells.
std::optional<FolderOrders> folder_orders_of_shapes(const Book& book, const std::optional<std::string>& folder) {
  const auto& pages = book.outline.pages;
  if (!has_shapes(book) || book.page_orders.size() != pages.size()) return std::nullopt;
  const auto want = shape_hash_or_none(folder);
  FolderOrders found;
  std::optional<std::size_t> greatest_at;
  for (std::size_t i = 0; i < book.page_shapes.size(); ++i) {
    const auto& shape = book.page_shapes[i];
    if (shape.parent != 0 || shape.section != want) continue;
    const auto& order = book.page_orders[i];
    if (!order.known) {
      // An unread page has no order to compare yet, so its record is checked at once; a chance
      // match sends the caller to the records of every page.
      if (!is_top_level_in(pages[i], folder)) return std::nullopt;
      found.unread.push_back(&pages[i]);
    } else if (order.order && (!found.greatest || *order.order > *found.greatest)) {
      found.greatest = order.order;
      greatest_at = i;
    }
  }
  // Checking the greatest alone is enough: a chance match with a smaller order cannot change the
  // maximum.
  if (greatest_at && !is_top_level_in(pages[*greatest_at], folder)) return std::nullopt;
  return found;
}

}  // namespace

// With known orders 1 and 4, an unread page holding 6 and a sub folder at 9, the result is 10.
// When nothing has an order the result is none, not 1.
std::optional<std::int64_t> next_order_in_folder(const Book& book, const std::optional<std::string>& folder) {
  auto found = folder_orders_of_shapes(book, folder);
  if (!found) found = folder_orders_of_records(book, folder);
  // The pages whose texts the load did not read are read now, on the pool's helpers,
  // each order in its slot.
  std::vector<std::optional<std::int64_t>> orders(found->unread.size());
  // Each call writes only its own slot, so the shared maximum is raised afterwards without a lock.
  helped_for(orders.size(), [&](std::size_t i) { orders[i] = front_matter_order(found->unread[i]->path); });
  std::optional<std::int64_t> greatest = found->greatest;
  for (const auto& order : orders) raise(greatest, order);
  const std::string book_file = read_book_file_text(book.outline.root);
  for (const auto& section : book.outline.sections) {
    // Sub folders share one numbering with the pages beside them, so their orders count too.
    if (section.parent != folder) continue;
    raise(greatest, section_order_in_book_file(book_file, section.id));
  }
  if (!greatest) return std::nullopt;
  return *greatest + 1;
}

// Walks up from the file's folder and stops before the root: for `/b/x/y/p.md` in `/b` it looks in
// `/b/x/y`, then `/b/x`, and leaves a `.gitkeep` in `/b` alone. A failed removal is ignored.
void remove_gitkeep_files(const std::filesystem::path& root, const std::filesystem::path& file) {
  for (auto folder = file.parent_path(); folder != root && path_within(folder, root) && folder.has_relative_path();
       folder = folder.parent_path()) {
    std::error_code error;
    const auto keep = folder / ".gitkeep";
    // The link itself is examined, not its target, so a dangling `.gitkeep` link is removed as
    // well, while a folder of that name stays.
    const auto status = fs::symlink_status(keep, error);
    if (!error && fs::exists(status) && !fs::is_directory(status)) fs::remove(keep, error);
  }
}

}  // namespace zenip::book
