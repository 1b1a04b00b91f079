#pragma once
// Taking a step of the page list back with `folder.undo`: the steps, kept under their
// tokens for 30 seconds, are the pages' record (pages/folder_steps.hpp): a folder
// made, retitled, moved or renamed on disk, archived or deleted; a page (with its sub
// pages) moved into another folder, and a page filed into a folder by setting its
// property. The token serves once.
//
//   result.undo = pages::keep_move_undo(state, document.id, pages::PagesMovedStep{...});
//   ... folder.undo {token} → handle_folder_undo
#include <string>
#include <string_view>

#include "model/pages/folder_params.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::folders {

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
