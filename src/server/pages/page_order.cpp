#include "server/pages/page_order.hpp"

#include <fmt/format.h>

#include "book/book_file.hpp"
#include "book/book_file_edit.hpp"
#include "book/front_matter_edit.hpp"
#include "book/new_page.hpp"
#include "config/toml.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// The index of the folder's entry among the `[[sections]]` tables, or none.
std::optional<std::size_t> section_entry_index(std::string_view text, std::string_view folder) {
  auto parsed = toml::parse(text);
  if (!parsed) return std::nullopt;
  const auto* sections = parsed->find("sections");
  if (sections == nullptr || sections->kind() != toml::Kind::array) return std::nullopt;
  std::size_t n = 0;
  for (const auto& table : sections->as_array()) {
    if (table.kind() == toml::Kind::table) {
      const auto* id = table.find("id");
      if (id != nullptr && id->kind() == toml::Kind::string && id->as_string() == folder) return n;
    }
    ++n;
  }
  return std::nullopt;
}

std::string basic_string(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The book file's text; empty when there is none. One that is there but cannot be read
// as text fails, so its content is never replaced by numbers built from nothing.
std::string read_book_file_for_order(const stdfs::path& file) {
  return with_context(fmt::format("reading {}", file.string()), [&] {
    auto text = fs::read_file_if_exists(file).value_or("");
    if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
    return text;
  });
}

void write_page_item(ServerState& state, const PageItem& page, std::int64_t number, const ParentChange& parent) {
  auto text = read_utf8_file(page.file);
  if (!text) throw Error(fmt::format("cannot read {}", page.file.string()));
  std::string next = *text;
  if (book::front_matter_order(page.file) != number) next = book::set_front_matter_order_number(next, number);
  if (parent.key == page.key && (parent.set || parent.remove)) {
    std::optional<model::PropertyValue> value;
    if (parent.set) value = model::PropertyValue(*parent.set);
    next = book::set_front_matter_property(next, "parent", value);
  }
  if (next != *text) write_book_file_merged(state, page.file, *text, next);
}

}  // namespace

std::string write_book_sections(std::string_view text, std::string_view folder, std::string_view key,
                                std::string_view value_text) {
  if (auto n = section_entry_index(text, folder)) {
    auto edited = book::edit_book_toml_entry(text, "[[sections]]", *n, key, value_text);
    if (!edited) throw Error(edited.error());
    return *edited;
  }
  std::string appended(text);
  if (!appended.empty()) appended += appended.ends_with('\n') ? "\n" : "\n\n";
  appended += "[[sections]]\n" + book::toml_key_line("id", basic_string(folder)) + book::toml_key_line(key, value_text);
  return appended;
}

void write_page_order(ServerState& state, const stdfs::path& root, const std::vector<OrderItem>& items,
                      const ParentChange& parent) {
  const auto book_file = root / book::book_file_name;
  std::optional<std::string> read;  // the book file, read when a folder needs it
  std::string working;
  std::int64_t number = 0;
  // Every page is checked before the first number is written: a page read through a
  // folder that is a link lies outside the book, and its file is not the book's to change.
  for (const auto& item : items) {
    if (const auto* page = std::get_if<PageItem>(&item)) real_place_in_book(root, page->file);
  }
  for (const auto& item : items) {
    ++number;
    if (const auto* page = std::get_if<PageItem>(&item)) {
      write_page_item(state, *page, number, parent);
      continue;
    }
    const auto& folder = std::get<FolderItem>(item);
    if (!read) working = *(read = read_book_file_for_order(book_file));
    if (book::section_order_in_book_file(working, folder.id) == number) continue;
    working = write_book_sections(working, folder.id, "order", std::to_string(number));
  }
  if (read && working != *read) write_atomically(book_file, working);
}

std::size_t insert_position(const std::vector<OrderItem>& items, const std::optional<std::string>& before,
                            const std::optional<std::string>& before_section) {
  for (std::size_t n = 0; n < items.size(); ++n) {
    const auto* page = std::get_if<PageItem>(&items[n]);
    const auto* folder = std::get_if<FolderItem>(&items[n]);
    if (before ? (page && page->key == *before) : (before_section && folder && folder->id == *before_section)) return n;
  }
  return items.size();
}

}  // namespace zenip::server::pages
