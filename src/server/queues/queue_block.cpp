/*
 * Turns the text of a queue block into the JSON that a page draws from. fill_queue_blocks picks
 * the blocks of the queue plugin and hands them to render_queue_block, which reads the fields and
 * asks live_queue for a copy of the queue. The lock is taken anew for each named block, so two
 * blocks of one page can show different moments.
 */
#include "server/queues/queue_block.hpp"

#include "core/record.hpp"
#include "format/block_checks.hpp"
#include "server/threads/thread_store.hpp"
#include "server/queues/queue_times.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// Returns a copy because the pointers found here lead into the store and may be used only while
// the lock is held.
std::optional<model::Queue> live_queue(ServerState& state, std::string_view document_id, std::string_view name) {
  auto store = state.lock_store();
  const model::Document* document = document_in_store(*store, document_id);
  if (document == nullptr || !document->session_id) return std::nullopt;
  model::Session* session = session_in_store(*store, *document->session_id);
  if (session == nullptr) return std::nullopt;
  const model::Queue* queue = queue_named(session->queues, name);
  return queue ? std::optional<model::Queue>(*queue) : std::nullopt;
}

}  // namespace

// `mark: @@alex` gives "alex", and a value of at signs alone gives an empty string, not none.
std::optional<std::string> queue_mark(std::string_view text) {
  auto mark = format::line_field_value(text, "mark");
  if (!mark) return std::nullopt;
  std::string_view rest = *mark;
  while (!rest.empty() && rest.front() == '@') rest.remove_prefix(1);
  return std::string(rest);
}

void render_queue_block(ServerState& state, model::PluginRender& block, std::string_view document_id) {
  auto name = format::line_field_value(block.source, "name");
  // Without a name there is nothing to look up. Clearing the data keeps earlier data from standing
  // beside the error.
  if (!name) {
    block.error = "name the queue, `name: merge`";
    block.data.reset();
    return;
  }
  auto queue = live_queue(state, document_id, *name);
  auto mark = queue_mark(block.source);
  // A missing queue is no error: the name and mark are still filled in and `queue` is null.
  block.data = json::object{{"name", *name},
                            {"mark", mark ? json::value(*mark) : json::value(nullptr)},
                            {"queue", queue ? record::to_value(*queue) : json::value(nullptr)}};
}

void fill_queue_blocks(ServerState& state, model::PageView& page) {
  for (auto& block : page.blocks) {
    if (block.plugin && block.plugin->plugin == "queue") render_queue_block(state, *block.plugin, page.document_id);
  }
}

}  // namespace zenip::server
