#pragma once
// Taking a step of the page list back with `folder.undo`: each step that moves pages
// or folders keeps what it did under a token ("<document>-folder-<microseconds>-<n>")
// for 30 seconds; the token serves once. The steps: a folder made, retitled, moved or
// renamed on disk, archived or deleted; a page (with its sub pages) moved into another
// folder, and a page filed into a folder by setting its property.
//
//   result.undo = keep_move_undo(document.id, PagesMoved{document.id, reverse_file_moves(moves), text});
//   ... folder.undo {token} → handle_folder_undo
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/folder_params.hpp"
#include "model/page_property.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/undo_tables.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::folders {

// A page and its sub pages moved into another folder: the moves that take them back
// (from where each lies now to where it lay; the page first), and the page's text
// before the move.
struct PagesMoved {
  std::string document_id;
  std::vector<pages::PageFileMove> moves;
  std::string text_before;
};

// A page filed into a folder by its property: the moves back as above, the property
// and the page's value of it before (none: it had none).
struct PageFiled {
  std::string document_id;
  std::vector<pages::PageFileMove> moves;
  std::string property;
  std::optional<model::PropertyValue> before;
};

// A folder made: its directory, and zenip.toml as the step left it.
struct Created {
  std::string document_id;
  std::filesystem::path directory;
  FileRecord book_file;
};

// A folder retitled in zenip.toml.
struct Retitled {
  FileRecord book_file;
};

// A folder's directory moved or renamed, and the `order` of its `[[sections]]` entry
// before (outer none: not recorded, a rename on disk; inner none: it had none).
struct Moved {
  std::string document_id;
  std::filesystem::path old_directory;
  std::filesystem::path new_directory;
  std::optional<std::optional<std::int64_t>> order;
};

// A folder archived: where it is in the archive and where it was.
struct Archived {
  std::string document_id;
  std::filesystem::path archived;
  std::filesystem::path directory;
};

// An empty folder deleted: its place in the Trash, where it was, and zenip.toml as the
// step left it.
struct Deleted {
  std::string document_id;
  std::filesystem::path trashed;
  std::filesystem::path directory;
  FileRecord book_file;
};

using UndoStep = std::variant<PagesMoved, PageFiled, Created, Retitled, Moved, Archived, Deleted>;

// The server's table of steps (a member of its Features).
pages::UndoTable<UndoStep>& folder_undos(ServerState& state);

// Keeps the step and gives its token.
std::string keep_move_undo(ServerState& state, std::string_view document_id, UndoStep step);

// The moves turned round, in the same order.
std::vector<pages::PageFileMove> reverse_file_moves(const std::vector<pages::PageFileMove>& moves);

// Takes the step of the token back. Fails "that step can no longer be undone" for a
// token unknown, used or 30 seconds old (it is spent either way), "nothing moved" for
// a step without moves, or with the error of moving or writing back.
model::FolderResult handle_folder_undo(ServerState& state, const model::FolderUndoParams& params);

// The page's text after an undo: the recorded text when nothing but the page's place
// changed since (its `parent` and `order`, title and body are the same), else the
// present text with the recorded `parent` and `order` put back (taken out when the
// recorded text had none).
std::string restore_front_matter_place(std::string_view present, std::string_view recorded);

}  // namespace zenip::server::folders
