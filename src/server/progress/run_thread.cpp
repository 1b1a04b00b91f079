/*
 * Searches the open comment threads of a session for one whose body or replies name a given run in
 * a `progress` block, and gives the id of the first such thread in store order, or nothing.
 */
#include "server/progress/run_thread.hpp"

#include "format/block_checks.hpp"
#include "questions/fenced_blocks.hpp"

namespace zenip::server {
namespace {

bool names_run(std::string_view body, const std::optional<std::string>& writer,
               const std::optional<std::string>& agent, std::string_view name) {
  for (const auto& block : questions::find_fenced_blocks(body)) {
    if (block.info != "progress") continue;
    for (const auto& entry : format::progress_run_ids(block.text)) {
      std::size_t slash = entry.find('/');
      if (slash != std::string::npos) {
        // An entry with an owner, `anna/e2e`, matches only when the agent is anna; without an
        // agent it never matches.
        if (agent && entry.substr(0, slash) == *agent && entry.substr(slash + 1) == name) return true;
      } else if (entry == name && (!writer || !agent || writer == agent)) {
        // A bare `e2e` counts unless both writer and agent are known and differ.
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> find_run_thread(const Store& store, const model::Session& session,
                                           const std::optional<std::string>& agent, std::string_view name) {
  for (const auto& thread : store.comments) {
    if (thread.session_id != session.id || thread.status != model::CommentStatus::open) continue;
    if (names_run(thread.body, thread.collaborator, agent, name)) return thread.id;
    for (const auto& reply : thread.replies) {
      if (names_run(reply.body, reply.collaborator, agent, name)) return thread.id;
    }
  }
  return std::nullopt;
}

}  // namespace zenip::server
