#include "server/progress_feature/run_thread.hpp"

#include "core/text.hpp"
#include "format/block_checks.hpp"

namespace zenip::server {
namespace {

// The run references in the `progress` blocks of a text, in order. A block opens with
// a line of three or more backticks followed by exactly `progress` and closes at the
// next line starting with three backticks; a block left open gives nothing.
std::vector<std::string> progress_run_refs(std::string_view body) {
  std::vector<std::string> refs;
  std::optional<std::string> block;
  for (std::string_view line : text::split_lines(body)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view t = text::trim(line);
    if (!block) {
      if (!t.starts_with("```")) continue;
      std::size_t ticks = t.find_first_not_of('`');
      if (text::trim(ticks == std::string_view::npos ? std::string_view() : t.substr(ticks)) == "progress") {
        block.emplace();
      }
      continue;
    }
    if (t.starts_with("```")) {
      for (auto& id : format::progress_run_ids(*block)) refs.push_back(std::move(id));
      block.reset();
      continue;
    }
    block->append(line);
    block->push_back('\n');
  }
  return refs;
}

// Whether a message shows the run: "agent/id" names that agent's run; a bare id names
// the run when the human wrote it, the run has no agent, or its agent wrote it.
bool shows_run(std::string_view body, const std::optional<std::string>& writer,
               const std::optional<std::string>& agent, std::string_view name) {
  for (const auto& ref : progress_run_refs(body)) {
    std::size_t slash = ref.find('/');
    if (slash != std::string::npos && slash != 0) {
      if (agent && ref.substr(0, slash) == *agent && ref.substr(slash + 1) == name) return true;
    } else if (ref == name && (!writer || !agent || writer == agent)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> writer_of(model::Author author, const std::optional<std::string>& collaborator) {
  if (author == model::Author::user) return std::nullopt;
  return collaborator.value_or("");
}

}  // namespace

std::optional<std::string> find_run_thread(const Store& store, const model::Session& session,
                                           const std::optional<std::string>& agent, std::string_view name) {
  std::optional<std::pair<time::Timestamp, std::string>> best;
  auto consider = [&](const model::Comment& thread, std::string_view body, const std::optional<std::string>& writer,
                      time::Timestamp at) {
    if (!shows_run(body, writer, agent, name)) return;
    if (!best || at >= best->first) best.emplace(at, thread.id);  // on equal times the later message wins
  };
  for (const auto& thread : store.comments) {
    if (thread.session_id != session.id || thread.status != model::CommentStatus::open) continue;
    consider(thread, thread.body, writer_of(thread.author, thread.collaborator), thread.created_at);
    for (const auto& reply : thread.replies) {
      consider(thread, reply.body, writer_of(reply.author, reply.collaborator), reply.created_at);
    }
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace zenip::server
