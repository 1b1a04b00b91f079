#pragma once
// The steps of the page list that `folder.undo` takes back, as each records what it
// did: a page (with its sub pages) moved into another folder or filed into one by its
// property, and a folder made, retitled, moved or renamed on disk, archived or
// deleted. Each is kept for 30 seconds under a token
// ("<document>-folder-<microseconds>-<n>") that serves once; the folders take it back
// (folders/folder_undo.hpp).
//
//   result.undo = keep_move_undo(state, document.id, PagesMovedStep{document.id, reverse_file_moves(moves), text});
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/shared/page_property.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/undo_tables.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

// One file a step wrote: put back only while it holds exactly what the step wrote.
struct FileRecord {
  std::filesystem::path path;
  std::string after;
  std::optional<std::string> before;  // none: the step made the file
};

// A page and its sub pages moved into another folder: the moves that take them back
// (from where each lies now to where it lay; the page first), and the page's text
// before the move.
struct PagesMovedStep {
  std::string document_id;
  std::vector<PageFileMove> moves;
  std::string text_before;
};

// A page filed into a folder by its property: the moves back as above, the property
// and the page's value of it before (none: it had none).
struct PageFiledStep {
  std::string document_id;
  std::vector<PageFileMove> moves;
  std::string property;
  std::optional<model::PropertyValue> before;
};

// A folder made: its directory, and zenip.toml as the step left it.
struct FolderCreatedStep {
  std::string document_id;
  std::filesystem::path directory;
  FileRecord book_file;
};

// A folder retitled in zenip.toml.
struct FolderRetitledStep {
  FileRecord book_file;
};

// A folder's directory moved or renamed, and the `order` of its `[[sections]]` entry
// before (outer none: not recorded, a rename on disk; inner none: it had none).
struct FolderMovedStep {
  std::string document_id;
  std::filesystem::path old_directory;
  std::filesystem::path new_directory;
  std::optional<std::optional<std::int64_t>> order;
};

// A folder archived: where it is in the archive and where it was.
struct FolderArchivedStep {
  std::string document_id;
  std::filesystem::path archived;
  std::filesystem::path directory;
};

// An empty folder deleted: its place in the Trash, where it was, and zenip.toml as the
// step left it.
struct FolderDeletedStep {
  std::string document_id;
  std::filesystem::path trashed;
  std::filesystem::path directory;
  FileRecord book_file;
};

using FolderStep = std::variant<PagesMovedStep, PageFiledStep, FolderCreatedStep, FolderRetitledStep, FolderMovedStep,
                                FolderArchivedStep, FolderDeletedStep>;

// The server's table of steps (a member of its Features).
UndoTable<FolderStep>& folder_undos(ServerState& state);

// Keeps the step and gives its token.
std::string keep_move_undo(ServerState& state, std::string_view document_id, FolderStep step);

// The moves turned round, in the same order.
std::vector<PageFileMove> reverse_file_moves(const std::vector<PageFileMove>& moves);

}  // namespace zenip::server::pages
