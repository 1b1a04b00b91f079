/*
 * Replaces the source of one fenced block in a stored message, merging when the block has changed
 * since the caller read it. Finding the message, choosing the block and writing the body happen in
 * one commit callback, and the lookups that throw come before the first write. The text returned
 * is the one stored, which after a merge can differ from the source sent.
 */
#include "server/conversations/message_block_update.hpp"

#include "core/text.hpp"
#include "merge/merge.hpp"
#include "model/events/event.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/documents/message_fences.hpp"
#include "server/threads/thread_store.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

bool same_info(std::string_view a, std::string_view b) { return text::equals_ascii_caseless(a, b); }

// An index counts all blocks from 0 and must still meet the right language. Without one, `nth`
// counts from 0 among blocks equal to `base`, so 1 picks the second. The result refers into
// `blocks`, which must outlive it.
const MessageBlock& chosen_block(const std::vector<MessageBlock>& blocks, const model::MessageBlockUpdateParams& params) {
  if (params.index) {
    if (*params.index < blocks.size() && same_info(blocks[*params.index].info, params.lang)) return blocks[*params.index];
    throw no_such_message_block_error(params.lang);
  }
  std::uint64_t seen = 0;
  for (const auto& block : blocks) {
    if (!same_info(block.info, params.lang) || block.text != params.base) continue;
    if (seen++ == params.nth) return block;
  }
  throw no_such_message_block_error(params.lang);
}

}  // namespace

std::string handle_message_block_update(ServerState& state, const model::MessageBlockUpdateParams& params) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const auto now = server_now();
    model::Comment& thread = stored_thread(store, params.comment);
    std::string* body = nullptr;
    std::optional<time::Timestamp>* edited_at = nullptr;
    if (params.message == thread.id) {
      body = &thread.body;
      edited_at = &thread.edited_at;
    } else {
      for (auto& reply : thread.replies) {
        if (reply.id != params.message) continue;
        body = &reply.body;
        edited_at = &reply.edited_at;
        break;
      }
    }
    if (!body) throw no_message_error(params.comment, params.message);
    const auto blocks = message_fenced_blocks(*body);
    const MessageBlock& block = chosen_block(blocks, params);
    std::string text = block.text == params.base ? params.source
                                                 : merge::merge_texts(params.base, params.source, block.text, false).text;
    *body = replace_message_block(*body, block, text);
    *edited_at = now;
    // Follows the body change, as the new text may hold other marks, and precedes the event, which
    // is built from the finished thread.
    renumber_comment_marks(thread);
    thread.updated_at = now;
    changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    return text;
  });
}

}  // namespace zenip::server
