/*
 * Answers, closes and dismisses questions blocks in the pages of a book. Each path computes the
 * block's new text from a base text and writes it through write_block_into_page, which merges it
 * with what is on disk. Sending answers then commits to the store: the draft is removed and the
 * answers are announced to the page's conversation. Dismissing reads the block from a fresh
 * rendering, turns it into answers and goes through the sending path, while closing writes each
 * chosen block in turn.
 */
#include "server/questions_feature/page_questions.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/time.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_page.hpp"
#include "questions/answers.hpp"
#include "questions/questions_block.hpp"
#include "server/questions_feature/message_questions.hpp"
#include "questions/rendered_blocks.hpp"
#include "server/documents/questions_lookups.hpp"
#include "server/questions_feature/page_blocks.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// Returns a copy, so the callers can render and write pages without holding the store.
model::Document book_document(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document) throw unknown_document_error(target);
  if (document->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", document->id));
  return std::move(*document);
}

// The page rendered now; none when it is missing or does not render (the write that
// follows then says so).
std::optional<model::PageView> rendered_or_none(ServerState& state, const model::Document& document,
                                                std::string_view page) {
  // Only Error counts as "not rendered"; other exceptions pass through.
  try {
    return render_book_page(state, document, page);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Both names must match, so another language handled by the same plugin is not taken for a
// questions block.
bool is_questions_plugin(const model::PageBlock& block) {
  return block.plugin && block.plugin->plugin == "questions" && block.plugin->lang == "questions";
}

// The page's questions blocks that a close names (by key or id), or its open ones.
std::vector<const model::PageBlock*> blocks_to_close(const model::PageView& view,
                                                     const model::QuestionsCloseParams& params) {
  std::vector<const model::PageBlock*> chosen;
  bool any = false;
  for (const auto& block : view.blocks) {
    if (!is_questions_plugin(block)) continue;
    any = true;
    auto read = questions::read_questions_block(block.plugin->source);
    bool pick = params.block ? (block.key == *params.block || read.id == *params.block)
                             : (!read.answered && !read.closed);
    if (pick) chosen.push_back(&block);
  }
  const std::string& page = *params.page;
  if (chosen.empty()) {
    if (params.block) throw Error(fmt::format("page `{}` has no questions block `{}`", page, *params.block));
    if (any) throw Error(fmt::format("page `{}` has no open questions block", page));
    throw Error(fmt::format("page `{}` has no questions block", page));
  }
  return chosen;
}

}  // namespace

model::QuestionsSendResult handle_questions_send(ServerState& state, const model::QuestionsSendParams& params) {
  model::Document document = book_document(state, params.document);
  auto base = questions::read_questions_block(params.base);
  // The id the draft and the event go by: the one written in the block, or the key from the
  // request when that is missing or blank.
  const std::string block_id = base.id && !text::trim(*base.id).empty() ? *base.id : params.block;
  const bool again = base.answered.has_value();
  const std::string now_text = time::to_local_with_offset(server_now());
  // Answers that do not fit the questions are refused here, before the page file is touched.
  auto answered = questions::write_questions_answers(params.base, params.answers, now_text);
  if (!answered) throw Error(answered.error());

  // The block is found by its id, else by the key the human's page knew it by.
  auto view = rendered_or_none(state, document, params.page);
  // A block's key may have changed since the person opened the page, while its id travels with it.
  // If the page does not render or holds no such id, the key from the request is used.
  std::optional<std::string> found = view ? questions::questions_block_key_by_id(*view, block_id) : std::nullopt;
  const std::string block_key = found.value_or(params.block);
  // Must come before the commit: if the write throws, the draft is still stored and no event has
  // gone out.
  WrittenBlock written = write_block_into_page(state, document, params.page, block_key, params.base, answered->text);

  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Matches on `block_id`, not on the key just written to, so a draft is removed only if it was
    // saved under that same id.
    std::erase_if(store.drafts, [&](const model::QuestionsDraft& draft) {
      return draft.document == document.id && draft.page == params.page && draft.id == block_id;
    });
    auto conversation = find_page_conversation(store, document, params.page);
    model::QuestionsAnswered event;
    event.page = params.page;
    event.block = block_key;
    event.id = block_id;
    event.path = written.file;
    // A page without a conversation still produces the event, only without an addressee or a
    // thread to reply in.
    if (conversation && conversation->agent) event.to = *conversation->agent;
    if (conversation) event.reply_in = conversation->thread;
    event.again = again;
    event.answers = std::move(answered->answered);
    changes.push(document.session_id, document.id, std::move(event));
    // Conflicts do not hold the answers back. They are reported in a second event after the
    // answers, and their number is returned to the sender.
    if (!written.conflicts.empty()) {
      model::EditConflict conflict;
      conflict.page = params.page;
      conflict.path = written.file;
      conflict.conflicts = written.conflicts;
      changes.push(document.session_id, document.id, std::move(conflict));
    }
  });
  // Taken before the return statement moves `written.text` away.
  std::string hash = text::fnv1a64_hex(written.text);
  return {std::move(written.text), std::move(hash), static_cast<std::uint64_t>(written.conflicts.size())};
}

model::QuestionsPageClosed close_page_questions_block(ServerState& state, const model::QuestionsCloseParams& params) {
  const std::string now_text = time::to_local_with_offset(server_now());
  model::Document document = book_document(state, params.target);
  // Unlike sending, closing needs the rendering to find its blocks, so a page that does not render
  // fails here. `view` has to live through the loop, which works on pointers into it.
  model::PageView view = render_book_page(state, document, *params.page);
  model::QuestionsPageClosed closed{{}, document.id, *params.page};
  for (const model::PageBlock* block : blocks_to_close(view, params)) {
    auto read = questions::read_questions_block(block->plugin->source);
    const std::string label = read.id ? *read.id : block->key;
    auto text = questions::close_questions_block(block->plugin->source, params.reason, now_text);
    if (!text) throw questions_block_error(label, text.error());
    // Each block is its own write, with the source from the rendering as the merge base. An error
    // at the third block therefore leaves the first two already closed in the file.
    write_block_into_page(state, document, *params.page, block->key, block->plugin->source, *text);
    closed.closed.push_back(label);
  }
  return closed;
}

// `params.page` must be set, as it is read without a check; the document and the block are checked
// and have their own errors.
model::QuestionsSendResult handle_page_questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params) {
  const std::string& page = *params.page;
  if (!params.document) throw Error("a page's questions need their document");
  if (!params.block) throw Error(fmt::format("which questions block of page `{}`?", page));
  auto document = find_document_copy(state, *params.document);
  if (!document) throw unknown_document_error(*params.document);
  std::optional<std::string> text;
  // A page that fails to render leaves `text` unset, so it gets the same error as a block that is
  // not there.
  try {
    text = page_questions_block_text(render_book_page(state, *document, page), *params.block);
  } catch (const Error&) {
  }
  if (!text) throw Error(fmt::format("page `{}` has no questions block `{}`", page, *params.block));
  // The text just read serves both as the source of the answers and as the merge base, so only a
  // change made after this rendering has to be merged. Questions that were not selected are sent
  // with their present answers.
  model::QuestionsSendParams send{document->id, page, *params.block, *text, dismissed_answers(*text, params.questions)};
  return handle_questions_send(state, send);
}

}  // namespace zenip::server
