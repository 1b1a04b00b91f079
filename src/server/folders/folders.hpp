#pragma once
// The folders of a book as the page list changes them: made, retitled, starred, renamed
// on disk, moved, archived, restored and deleted. A folder is a directory of the book
// and, when it has a title or an order of its own, a `[[sections]]` entry of zenip.toml;
// a request names it by its key (its path in the book, "/" between names, trimmed of
// "/" at both ends, letter case counting).
//
// The handlers hold the state lock only to find, copy and commit; file work runs
// outside it. Steps that can be taken back answer an undo token (pages/folder_steps.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.hpp"
#include "model/pages/folder_params.hpp"
#include "server/pages/folder_steps.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::folders {

// The text trimmed of "/" at both ends.
std::string_view trim_folder_slashes(std::string_view text);

// The book's folder named by the text; fails "the book has no folder `<trimmed>`".
model::SectionEntry find_book_folder(const book::Book& book, std::string_view text);

// The archived folder whose path in the archive or former key is the trimmed name, the
// last such in the book's list; fails "the archive holds no folder `<trimmed>`".
model::ArchivedFolder find_archived_folder(const book::Book& book, std::string_view name);

// A directory's key: its path below the root, "/" between names.
std::string folder_key_of(const std::filesystem::path& dir, const std::filesystem::path& root);

// The title a directory's name gives.
std::string title_from_name(std::string_view name);

// The first of <parent>/<name>, <parent>/<name>-2, -3, … where nothing is and that the
// book does not leave out.
std::filesystem::path free_folder_path(const std::filesystem::path& root, const std::filesystem::path& parent,
                                       std::string_view name);

// Whether anything (a link too) is at the path.
bool exists_at(const std::filesystem::path& path);

// zenip.toml of the book: its path and text, none when there is no file. A file that is
// there but cannot be read as text fails "reading <path>: …", so it is never replaced
// by an edit of nothing.
struct BookToml {
  std::filesystem::path path;
  std::optional<std::string> text;
};
BookToml read_book_toml(const std::filesystem::path& root);

// Puts the file back: removes a file the step made, writes the text before over what
// the step wrote; a file changed since (or unreadable) stays. Fails "cannot remove
// <path>" or with the write's error.
void revert_file_change(const pages::FileRecord& change);

// The document's favourites inside the folder `old_key` follow it to `new_key`, or go
// when there is none; one `document_changed` when they changed.
void move_folder_favorites(ServerState& state, std::string_view document_id, std::string_view old_key,
                           const std::optional<std::string>& new_key);

// The key of zenip.toml's `[[sections]]` entries.
std::optional<std::string> section_title_in_book_file(std::string_view text, std::string_view key);
// The text without the entries of the folder and of every folder below it.
std::string remove_folder_sections(std::string_view text, std::string_view key);
// The folder's entry gets `order` back: set to the number, or taken out (none).
std::string restore_section_order(std::string_view text, std::string_view key, std::optional<std::int64_t> order);

model::FolderResult handle_folder_create(ServerState& state, const model::FolderCreateParams& params);
model::FolderResult handle_folder_title(ServerState& state, const model::FolderTitleParams& params);
model::FolderResult handle_folder_favorite(ServerState& state, const model::FolderFavoriteParams& params);
model::FolderFacts handle_folder_facts(ServerState& state, const model::FolderTargetParams& params);
model::FolderResult handle_folder_rename_dir(ServerState& state, const model::FolderNameParams& params);
model::FolderResult handle_folder_move(ServerState& state, const model::FolderMoveParams& params);
model::FolderResult handle_folder_archive(ServerState& state, const model::FolderTargetParams& params);
model::FolderResult handle_folder_delete(ServerState& state, const model::FolderTargetParams& params);
model::FolderResult handle_folder_restore(ServerState& state, const model::FolderTargetParams& params);
model::FolderResult handle_folder_delete_archived(ServerState& state, const model::FolderTargetParams& params);

}  // namespace zenip::server::folders
