#pragma once
// The peek methods' operations: a folder or file of a known project in the working
// tree or at a commit, the local branches of its repository, the same file on another
// branch (in that branch's worktree, or at its commit), and following a branch link of
// a page. They read files and run git: call them on the blocking pool. Nothing in the
// state changes, except the repositories opened through links.
#include <vector>

#include "model/events/event.hpp"
#include "model/documents/peek.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::peek {

model::FolderListing handle_peek_browse(ServerState& state, const model::PeekBrowseParams& params);
model::FilePeek handle_peek_file(ServerState& state, const model::PeekFileParams& params);
model::BranchList handle_peek_branches(ServerState& state, const model::PeekBranchesParams& params);
model::FilePeek handle_peek_switch(ServerState& state, const model::PeekSwitchParams& params);
model::LinkPeek handle_peek_link(ServerState& state, const model::PeekLinkParams& params);

}  // namespace zenip::server::peek
