// The comment family: the conversations the human and the agents hold about places in
// a document. Each method reads its record, calls one conversation operation of the
// state on the blocking pool and writes its result. Adding, answering and editing a
// message also answer the problems of its questions blocks, without failing.
#include <boost/asio/awaitable.hpp>

#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/conversations/message_block_update.hpp"
#include "server/conversations/message_rules.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/conversations/comment_results.hpp"
#include "server/conversations/add.hpp"
#include "server/conversations/listing.hpp"
#include "server/conversations/reply.hpp"
#include "server/conversations/thread_changes.hpp"
#include "server/state/lookups.hpp"
#include "server/conversations/message_parts.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// The text of the message the answer is about: the first message for the thread's
// own id, else the reply with that id; none when nothing matches.
const std::string* focused_text(const model::Comment& thread, std::string_view focus) {
  if (focus == thread.id) return &thread.body;
  for (const auto& reply : thread.replies) {
    if (reply.id == focus) return &reply.body;
  }
  return nullptr;
}

// The thread's answer, then what the focused message's text gets wrong: the problems
// of its questions blocks and the links that lead nowhere in the book.
model::CommentMessageResult message_answer(ServerState& state, model::CommentResult result, std::string_view focus) {
  model::CommentMessageResult answer;
  if (const std::string* text = focused_text(result.comment, focus)) {
    if (auto document = find_document_copy(state, result.comment.document_id)) {
      answer.broken_links = broken_message_links(state, *document, focus, *text);
    }
    answer.questions_warnings = questions_block_warnings(*text);
  }
  answer.thread = std::move(result);
  return answer;
}

json::value add_answer(ServerState& state, const model::CommentAddParams& params) {
  model::CommentResult result = handle_comment_add(state, params);
  const std::string focus = result.comment.id;
  return write_entry_result<methods::comment_add>(message_answer(state, std::move(result), focus));
}

json::value reply_answer(ServerState& state, const model::CommentReplyParams& params) {
  model::CommentResult result = handle_comment_reply(state, params);
  const std::string focus = result.comment.replies.empty() ? std::string() : result.comment.replies.back().id;
  return write_entry_result<methods::comment_reply>(message_answer(state, std::move(result), focus));
}

json::value edit_answer(ServerState& state, const model::CommentEditParams& params) {
  model::CommentResult result = handle_comment_edit(state, params);
  const std::string focus = params.reply.value_or(params.comment);
  return write_entry_result<methods::comment_edit>(message_answer(state, std::move(result), focus));
}

json::value seen_answer(ServerState& state, const model::CommentSeenParams& params) {
  return write_entry_result<methods::comment_seen>(model::CommentSeenResult{handle_comment_seen(state, params)});
}

// comment.resolve and comment.reopen: with `at` nothing changes, and an unknown
// thread is then a failed request rather than a failed lookup.
template <const auto& entry>
Handler resolving_method(bool resolve) {
  return [resolve](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::ResolveParams>(call.params);
    auto state = call.state;
    if (params.at) {
      co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
        return write_entry_result<entry>(ignore_resolve_at(*state, params.target));
      });
    }
    co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
      return write_entry_result<entry>(handle_comment_resolve(*state, params.target, resolve));
    });
  };
}

}  // namespace

void add_comment_methods(MethodTable& table) {
  using enum FailureCode;
  table.add(methods::comment_add, pool_method<model::CommentAddParams>(invalid_request, add_answer));
  table.add(methods::comment_reply, pool_method<model::CommentReplyParams>(invalid_request, reply_answer));
  table.add(methods::comment_edit, pool_method<model::CommentEditParams>(invalid_request, edit_answer));
  table.add(methods::message_block_update,
            pool_method<model::MessageBlockUpdateParams>(invalid_request, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::message_block_update>(
                  model::BlockSourceResult{handle_message_block_update(s, p)});
            }));
  // Every thread of a large document: written straight to text, with no value tree
  // built beside it.
  table.add_written_task(methods::comment_list, [](Call& call) -> async::Task<std::string> {
    auto params = read_params<model::CommentListParams>(call.params);
    auto state = call.state;
    co_return co_await answer_text_on_pool(call, FailureCode::not_found, [&] { return comment_list_text(*state, params); });
  });
  table.add(methods::comment_seen, pool_method<model::CommentSeenParams>(not_found, seen_answer));
  table.add(methods::comment_title, pool_method<model::CommentTitleParams>(not_found, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_title>(handle_comment_title(s, p.target, p.title));
            }));
  table.add(methods::comment_resolve, resolving_method<methods::comment_resolve>(true));
  table.add(methods::comment_reopen, resolving_method<methods::comment_reopen>(false));
  table.add(methods::comment_discard, pool_method<model::DiscardParams>(invalid_request, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_discard>(handle_comment_discard(s, p.comment));
            }));
  table.add(methods::comment_export, pool_method<model::ExportParams>(not_found, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_export>(handle_comment_export(s, p));
            }));
  table.add(methods::comment_favorite, pool_method<model::FavoriteParams>(not_found, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_favorite>(handle_comment_favorite(s, p.comment, p.favorite));
            }));
  table.add(methods::comment_context, pool_method<model::CommentContextParams>(invalid_request, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_context>(handle_comment_context(s, p));
            }));
  table.add(methods::comment_check_ins, pool_method<model::CheckInsParams>(not_found, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_check_ins>(handle_comment_check_ins(s, p.target, p.on));
            }));
  table.add(methods::comment_auto_resolve, pool_method<model::AutoResolveParams>(not_found, [](ServerState& s, const auto& p) {
              return write_entry_result<methods::comment_auto_resolve>(handle_comment_auto_resolve(s, p.target, p.on));
            }));
}

}  // namespace zenip::server::api
