/*
 * Turns the `[[pages]]` table of a book's zenip.toml into page files. For each entry it reuses a
 * page that already shows the same file, or creates one whose front matter names that file, in the
 * folder of the entry's section. Then it takes the table out of zenip.toml, moves threads to the
 * new page ids, commits rename events and returns the pairs of old and new ids. The table goes
 * after its pages are made, so a failure while making them leaves it in place for another run.
 */
#include "server/documents/pages_migration.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

#include "book/book_cache.hpp"
#include "book/book_file.hpp"
#include "book/book_file_edit.hpp"
#include "book/front_matter_edit.hpp"
#include "book/link_move.hpp"
#include "book/page_names.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

namespace stdfs = std::filesystem;
constexpr std::string_view migration_target = "zenip::server::state";

// What became of one table entry: `previous` is the id derived from the shown file, `page` and
// `file` belong to the page that now shows it. Thread moves, events and the returned pairs are all
// built from these.
struct PageMove {
  std::string previous;
  std::string page;
  stdfs::path file;
  std::string title;
};

// None stands both for text that does not parse and for a table without entries, so callers can
// take it as "nothing to migrate".
std::optional<book::BookConfig> pages_table_of_book_file(std::string_view text) {
  auto config = book::parse_book_config(text);
  if (!config || config->pages.empty()) return std::nullopt;
  return std::move(*config);
}

// A missing file, one that is not regular and a failed read all give none, so callers need not
// tell them apart.
std::optional<std::string> read_book_file(const stdfs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  try {
    return fs::read_file(file);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Compares path text without following links. /b/x lies under /b, and so does /b itself, whose
// relative path is "."; /c gives a path that begins with ".." and does not.
bool lies_under(const stdfs::path& path, const stdfs::path& folder) {
  auto rest = path.lexically_relative(folder);
  return !rest.empty() && *rest.begin() != "..";
}

// A folder of the book named by a section text, or none when the text could lead out
// of the book (absolute, or with a "." or ".." step) and must not be used as a path.
std::optional<stdfs::path> safe_folder(const stdfs::path& root, std::string_view relative) {
  // "guide/intro" gives that folder below the root, while "../x", "./x" and "/x" give none. The
  // steps are checked before normalizing, which would fold "a/../b" into "b" and hide them.
  stdfs::path given{std::string(relative)};
  if (relative.empty() || given.is_absolute() || given.has_root_name()) return std::nullopt;
  for (const auto& part : given) {
    if (part == ".." || part == ".") return std::nullopt;
  }
  auto folder = (root / given).lexically_normal();
  if (!lies_under(folder, root)) return std::nullopt;
  return folder;
}

// Makes a basic TOML string: quotes and backslashes get a backslash in front and a line break
// becomes \n, so a title spread over lines still fits on one line of the file.
std::string toml_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The missing line end is added first, since a table header must start on its own line. Appending
// at the end leaves the positions of the `[[pages]]` entries unchanged, which their later removal
// by number depends on.
std::string append_section_entry(std::string text, std::string_view id, std::string_view title) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "\n[[sections]]\nid = " + toml_quoted(id) + "\ntitle = " + toml_quoted(title) + "\n";
  return text;
}

// Arrays and tables have no text form here and give an empty string; property_value handles a
// top-level array before it gets here, so this concerns nested ones.
std::string value_text(const toml::Value& value) {
  switch (value.kind()) {
    case toml::Kind::string:
    case toml::Kind::date_time:
      return value.as_string();
    case toml::Kind::integer:
      return std::to_string(value.as_integer());
    case toml::Kind::floating:
      return fmt::format("{}", value.as_float());
    case toml::Kind::boolean:
      return value.as_boolean() ? "true" : "false";
    default:
      return "";
  }
}

model::PropertyValue property_value(const toml::Value& value) {
  if (value.kind() != toml::Kind::array) return value_text(value);
  std::vector<std::string> items;
  for (const auto& item : value.as_array()) items.push_back(value_text(item));
  return items;
}

// The nearest folder at or above `file`'s folder that holds ".git".
std::optional<stdfs::path> repository_of(const stdfs::path& file) {
  // A ".git" file counts as well as a folder, as linked work trees and submodules have one. The
  // file system's root is its own parent, so the loop needs the explicit break to end there.
  std::error_code error;
  for (auto folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::exists(folder / ".git", error)) return folder;
    if (folder == folder.parent_path()) break;
  }
  return std::nullopt;
}


// The title comes from the entry, else from the shown file's source, else from its file name, so
// an unreadable file still gets one.
std::string event_title(const book::LinkedConfig& entry, const stdfs::path& shown) {
  if (entry.title) return *entry.title;
  if (auto text = read_book_file(shown)) {
    if (auto title = book::page_title_of_source(*text)) return title->title;
  }
  return text::from_utf8_lossy(shown.filename().native());
}

// Starts from empty text and adds one property at a time. `file` is relative to `folder`, so that
// must be the folder the page is created in. Extra keys that are not allowed as custom properties
// are left out.
std::string linked_page_text(const book::LinkedConfig& entry, const stdfs::path& folder, const stdfs::path& shown) {
  std::string text;
  text = book::set_front_matter_property(text, "file", book::relative_path_between(folder, shown));
  if (entry.title) text = book::set_front_matter_property(text, "title", *entry.title);
  if (entry.summary) text = book::set_front_matter_property(text, "summary", *entry.summary);
  if (entry.order) text = book::set_front_matter_order_number(text, *entry.order);
  for (const auto& [key, value] : entry.extra) {
    if (!book::is_custom_property_key(key)) continue;
    text = book::set_front_matter_property(text, key, property_value(value));
  }
  return text;
}

}  // namespace

// In a repository at /w, /w/docs/api/auth.md is named by "docs api auth", so files of the same
// name in different folders get different stems. Outside a repository the bare file name is used.
std::string linked_page_stem(const stdfs::path& shown) {
  auto repository = repository_of(shown);
  std::string named = text::from_utf8_lossy(
      repository ? shown.lexically_relative(*repository).generic_string() : shown.filename().native());
  for (std::string_view extension : {".md", ".markdown"}) {
    if (named.ends_with(extension)) {
      named.resize(named.size() - extension.size());
      break;
    }
  }
  std::replace(named.begin(), named.end(), '/', ' ');
  std::string stem = slugify_title(named);
  // Such general names get the parent folder's name in front: a readme at the top of /w is named
  // from "w readme". Deeper in a repository the folders are part of the stem already.
  if (stem == "index" || stem == "readme" || stem == "glossar" || stem == "glossary" || stem == "home") {
    stem = slugify_title(text::from_utf8_lossy(shown.parent_path().filename().native()) + " " + stem);
  }
  return stem;
}

// The table is checked once without the lock, so books that have none return quickly, and read
// again under it, because another call may have migrated the book in between. An empty result
// means there was nothing to do.
std::vector<std::pair<std::string, std::string>> migrate_pages_table(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  std::error_code error;
  if (!document || document->format != "book" || !fs::is_directory(document->path, error)) return {};
  const stdfs::path root = document->path;
  const stdfs::path book_file = root / "zenip.toml";
  auto first = read_book_file(book_file);
  if (!first || !pages_table_of_book_file(*first)) return {};

  std::lock_guard migrating(state.features().pages_migration_lock);
  auto text = read_book_file(book_file);
  if (!text) return {};
  auto config = pages_table_of_book_file(*text);
  if (!config) return {};

  auto book = book::load_book_cached(state.books, root, server_book_inputs(state));
  std::vector<std::string> known_sections;
  for (const auto& section : config->sections) known_sections.push_back(section.id);
  // Edits gather in this copy, while `text` keeps the file as it was read and is later recorded as
  // the text before the server's write.
  std::string working = *text;
  std::vector<PageMove> moves;

  for (const auto& entry : config->pages) {
    const stdfs::path shown = (root / entry.path).lexically_normal();
    PageMove move{render::page_path_of_file(shown, root), {}, {}, event_title(entry, shown)};
    // A page that shows this file already is reused, so a run after one that broke off need not
    // make a second page for the same entry.
    auto existing = std::find_if(book->outline.pages.begin(), book->outline.pages.end(), [&](const auto& page) {
      return page.file && page.file->lexically_normal() == shown;
    });
    if (existing != book->outline.pages.end()) {
      move.page = existing->id;
      move.file = existing->path;
      moves.push_back(std::move(move));
      continue;
    }
    stdfs::path folder = root;
    if (entry.section) {
      const std::string& section = *entry.section;
      auto named = std::find_if(config->sections.begin(), config->sections.end(),
                                [&](const auto& s) { return s.id == section || s.title == section; });
      // The folder is chosen in order: the id of a section that matches by id or title, then an
      // existing folder with the section's own text as its path, then the section's slug. An id
      // that cannot serve as a folder falls through to the next choice.
      std::optional<stdfs::path> chosen;
      if (named != config->sections.end()) chosen = safe_folder(root, named->id);
      if (!chosen) {
        auto as_folder = safe_folder(root, section);
        if (as_folder && fs::is_directory(*as_folder, error)) chosen = as_folder;
      }
      if (!chosen) {
        const std::string slug = slugify_title(section);
        chosen = root / slug;
        // The slug gets a `[[sections]]` entry carrying the original text as its title. Noting it
        // as known keeps a second page of the same section from adding the entry again.
        if (std::find(known_sections.begin(), known_sections.end(), slug) == known_sections.end()) {
          working = append_section_entry(std::move(working), slug, section);
          known_sections.push_back(slug);
        }
      }
      folder = *chosen;
    }
    with_context("cannot make " + folder.string(), [&] { fs::create_dirs(folder); });
    move.file = book::create_page_file(folder, linked_page_stem(shown), linked_page_text(entry, folder, shown));
    move.page = render::page_path_of_file(move.file, root);
    moves.push_back(std::move(move));
  }

  // Removes from the back, since taking out an entry shifts the numbers after it: three entries go
  // as 2, 1, 0. The test comes before the decrement, so the unsigned counter stops properly at
  // zero.
  for (std::size_t n = config->pages.size(); n-- > 0;) {
    auto removed = book::remove_book_toml_entry(working, "[[pages]]", n);
    if (!removed) throw Error(fmt::format("zenip.toml has no [[pages]] entry {}", n));
    working = std::move(*removed);
  }
  {
    // The server's own write: an editor's save of the older text gets merged back.
    std::lock_guard writing(state.features().own_writes.lock);
    write_atomically(book_file, working);
    // Still under the lock taken above, as record_own_write requires.
    record_own_write(state.features().own_writes, book_file, *text, working);
  }

  std::map<std::string, std::string> renamed;
  for (const auto& move : moves) renamed[move.previous] = move.page;
  // Threads move to the new ids before the rename events are committed.
  const std::size_t threads = apply_path_moves(state, document->id, renamed);
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (const auto& move : moves) {
      // The title is given twice, as old and new, because the page's id changes and its title does
      // not.
      changes.push(document->session_id, document->id,
                   model::PageRenamed{move.page, move.file, move.title, move.title, move.previous, std::nullopt});
    }
  });
  log::info(migration_target, "{}: made {} pages of [[pages]] in {}, {} threads moved", document->id, moves.size(),
            book_file.string(), threads);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& move : moves) pairs.emplace_back(move.previous, move.page);
  return pairs;
}

// Ids are gathered under the store's lock and the lock is released before any migration starts, so
// the file work does not hold it. Closed documents are passed over.
void migrate_pages_tables_at_start(ServerState& state) {
  std::vector<std::string> ids;
  {
    auto store = state.lock_store();
    std::error_code error;
    for (const auto& document : store->documents) {
      if (!document.closed && document.format == "book" && fs::is_regular_file(document.path / "zenip.toml", error))
        ids.push_back(document.id);
    }
  }
  for (const auto& id : ids) {
    // Caught per book: an Error in one is logged and the remaining books still get their turn.
    try {
      migrate_pages_table(state, id);
    } catch (const Error& error) {
      log::warn(migration_target, "cannot make pages of [[pages]] in {}: {}", id, error.message());
    }
  }
}

}  // namespace zenip::server
