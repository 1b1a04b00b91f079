#pragma once
// The folders the server knows, in which a local clone of a pull request's repository
// may be found: each session's working folder, its lead agent's folder and its
// collaborators' worktrees, the folders of documents, and the agents' folders of
// conversations. The given document's session comes first, so the nearest clone wins.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zenip::server {

class ServerState;

// In order, without repeats. Takes the state lock once, inside.
std::vector<std::filesystem::path> known_work_folders(ServerState& state, std::optional<std::string_view> document);

}  // namespace zenip::server
