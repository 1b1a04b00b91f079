#pragma once
// Turning a book file's `[[pages]]` table (the older way to show files from elsewhere)
// into linked page files of the book: one small page per entry whose front matter names
// the shown file, the tables removed from zenip.toml, the threads on the old page ids
// moved to the new ones and one `page_renamed` each.
//
// New pages are only ever made inside the book folder: a `section` that would lead out
// of it (an absolute path, a ".." step) is taken as a title and becomes its slug.
// Migrations run one at a time in the process; files are written atomically, new page
// files with an exclusive create so no existing file is overwritten.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/page_names.hpp"

namespace zenip::server {

class ServerState;

// The (old page id, new page id) of every entry, in table order; empty when there is
// nothing to do (unknown document, no book folder, no readable book file, no entries).
// Fails with "cannot make <folder>", "zenip.toml has no [[pages]] entry <n>" or a
// write's error.
std::vector<std::pair<std::string, std::string>> migrate_pages_table(ServerState& state, std::string_view document);

// The file-name stem of a title (book/page_names.hpp).
using book::slugify_title;

// The stem of a new linked page for a shown file: its path in its git repository (else
// its name) without ".md" or ".markdown", slugified; a generic name (index, readme,
// glossar, glossary, home) gets its folder's name in front.
std::string linked_page_stem(const std::filesystem::path& shown);

// The migration for every open book at server start; failures are logged.
void migrate_pages_tables_at_start(ServerState& state);

}  // namespace zenip::server
