#include "server/pages/folder_steps.hpp"

#include <fmt/format.h>

#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

std::string step_token(ServerState& state, std::string_view document_id, std::int64_t micros) {
  return fmt::format("{}-folder-{}-{}", document_id, micros, state.features().folder_steps++);
}

}  // namespace

UndoTable<FolderStep>& folder_undos(ServerState& state) { return state.features().folder_undos; }

std::string keep_move_undo(ServerState& state, std::string_view document_id, FolderStep step) {
  const std::string id(document_id);
  return folder_undos(state).insert([&](std::int64_t micros) { return step_token(state, id, micros); },
                                    std::move(step));
}

std::vector<PageFileMove> reverse_file_moves(const std::vector<PageFileMove>& moves) {
  std::vector<PageFileMove> reversed;
  for (const auto& move : moves) reversed.push_back({move.to, move.from});
  return reversed;
}

}  // namespace zenip::server::pages
