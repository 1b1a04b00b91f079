/*
 * Answers, closes and dismisses questions blocks that sit inside the text of a conversation
 * message. Answering and closing each run in one commit: find the thread, find the message in it,
 * list its questions blocks, rewrite the chosen ones in the body, then push the changed thread.
 * Dismissing only builds a set of answers from the block's present text and hands them to the
 * answering path, which checks that text again. Blocks are addressed by their position among the
 * message's questions blocks, zero-based in the code and one-based in labels and error texts.
 */
#include "server/questions_feature/message_questions.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "questions/answers.hpp"
#include "questions/questions_block.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/threads/thread_store.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// The message a thread's id or a reply's id names, with its author and fields.
struct MessageRef {
  // Points into the stored thread, so a write through it changes the store. Use it only while the
  // lock is held and the thread's replies are not added to or removed.
  std::string* body = nullptr;
  model::Author author = model::Author::user;
  std::optional<std::string> collaborator;
  std::optional<time::Timestamp>* answered_at = nullptr;
};

// A thread's opening message carries the thread's own id, so that id is tested before the replies.
std::optional<MessageRef> find_message(model::Comment& thread, std::string_view message) {
  if (message == thread.id) return MessageRef{&thread.body, thread.author, thread.collaborator, &thread.answered_at};
  for (auto& reply : thread.replies) {
    if (reply.id == message) return MessageRef{&reply.body, reply.author, reply.collaborator, &reply.answered_at};
  }
  return std::nullopt;
}

// The body with the lines between one block's fences replaced by `text`.
std::string with_block_text(std::string_view body, const questions::FencedBlock& block, std::string_view text) {
  std::string out;
  std::uint32_t line = 1;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    std::size_t next = end == std::string_view::npos ? body.size() : end + 1;
    if (line == block.first + 1) out += text;
    if (line <= block.first || line >= block.last) out.append(body.substr(start, next - start));
    if (end == std::string_view::npos) break;
    start = next;
    ++line;
  }
  return out;
}

// `number` is one-based: the second block without an id, or with an empty one, is labelled "2".
std::string block_label(const questions::FencedBlock& block, std::size_t number) {
  auto read = questions::read_questions_block(block.text);
  if (read.id && !read.id->empty()) return *read.id;
  return std::to_string(number);
}

// The first page in the thread's context, or an empty string when the context names none.
std::string first_context_page(const model::Comment& thread) {
  for (const auto& entry : thread.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) return page->page;
  }
  return {};
}

}  // namespace

std::vector<questions::FencedBlock> message_questions_blocks(std::string_view body) {
  auto blocks = questions::find_fenced_blocks(body);
  std::erase_if(blocks, [](const questions::FencedBlock& b) { return b.info != "questions"; });
  return blocks;
}

model::QuestionsAnswerResult handle_questions_answer(ServerState& state, const model::QuestionsAnswerParams& params) {
  const std::string now_text = time::to_local_with_offset(server_now());
  std::string source;
  // The explicit checks in this commit come before the first write to the thread, so a refused
  // answer has not touched the message.
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& thread = stored_thread(store, params.comment);
    const std::string page = first_context_page(thread);
    const time::Timestamp record_time = server_now();
    auto message = find_message(thread, params.message);
    if (!message) throw no_message_error(thread.id, params.message);
    if (message->author == model::Author::user) throw Error("only an agent's message asks questions to answer");
    auto blocks = message_questions_blocks(*message->body);
    if (params.block >= blocks.size()) throw Error(fmt::format("the message has no questions block {}", params.block + 1));
    const auto& block = blocks[params.block];
    // `params.base` is the block text the answers were given against. There is no merge here: a
    // differing stored text refuses the answer, so it cannot land on questions the person did not
    // see.
    if (questions::block_body(block) != params.base) {
      throw Error("the agent changed the questions since you opened them, read them again");
    }
    // Read from the text before the answers go in, because the event must tell a first answer from
    // a repeated one.
    const bool again = questions::read_questions_block(block.text).answered.has_value();
    auto written = questions::write_questions_answers(block.text, params.answers, now_text);
    if (!written) throw Error(written.error());
    const std::string label = block_label(block, params.block + 1);
    *message->body = with_block_text(*message->body, block, written->text);
    // The block is found again in the new body, as the old FencedBlock describes the text before
    // the rewrite. Its new text is returned to the caller, empty if no block stands at that
    // position now.
    auto after = message_questions_blocks(*message->body);
    source = params.block < after.size() ? questions::block_body(after[params.block]) : std::string();
    *message->answered_at = record_time;
    renumber_comment_marks(thread);
    thread.updated_at = record_time;
    changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    model::QuestionsAnswered event;
    event.page = page;
    event.block = std::to_string(params.block + 1);
    event.id = label;
    event.thread = thread.id;
    event.message = params.message;
    // Addressed to the collaborator who wrote the message, and left without an addressee when the
    // message names none.
    if (message->collaborator) event.to = *message->collaborator;
    event.again = again;
    event.answers = std::move(written->answered);
    changes.push(thread.session_id, thread.document_id, std::move(event));
    return thread;
  });
  return {comment_result(state, std::move(copy)), std::move(source)};
}

model::QuestionsMessageClosed handle_message_questions_close(ServerState& state, const model::QuestionsCloseParams& params) {
  const std::string now_text = time::to_local_with_offset(server_now());
  std::vector<std::string> closed_labels;
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& thread = stored_thread(store, params.target);
    const std::string message_id = params.message.value_or(thread.id);
    auto message = find_message(thread, message_id);
    if (!message) throw no_message_error(thread.id, message_id);
    if (message->author == model::Author::user) throw Error("only an agent's message asks questions to close");
    auto blocks = message_questions_blocks(*message->body);
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      auto read = questions::read_questions_block(blocks[i].text);
      // A named block matches by one-based number or by id, so "2" picks the second block and also
      // a block whose id is "2". A name also reaches blocks already answered or closed; without
      // one, only blocks that are neither are picked.
      bool pick = params.block ? (std::to_string(i + 1) == *params.block || read.id == *params.block)
                               : (!read.answered && !read.closed);
      if (pick) chosen.push_back(i);
    }
    if (chosen.empty()) {
      if (params.block) throw Error(fmt::format("the message has no questions block `{}`", *params.block));
      throw Error(blocks.empty() ? "the message has no questions block" : "the message has no open questions block");
    }
    // From the last to the first, so the earlier blocks keep their lines.
    std::string body = *message->body;
    // Filled by index, so the labels come out in text order although the loop runs backwards.
    std::vector<std::string> labels(chosen.size());
    for (std::size_t k = chosen.size(); k-- > 0;) {
      const auto& block = blocks[chosen[k]];
      labels[k] = block_label(block, chosen[k] + 1);
      // The edits go into the local `body`. If one block fails to close, the throw leaves the
      // stored message as it was, with none of the chosen blocks closed.
      auto closed = questions::close_questions_block(block.text, params.reason, now_text);
      if (!closed) throw Error(fmt::format("questions block {}: {}", labels[k], closed.error()));
      body = with_block_text(body, block, *closed);
    }
    closed_labels = labels;
    *message->body = std::move(body);
    renumber_comment_marks(thread);
    thread.updated_at = server_now();
    changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    return thread;
  });
  model::CommentResult result = comment_result(state, std::move(copy));
  return {std::move(closed_labels), std::move(result.url), std::move(result.comment)};
}

// Starts from the answers already in the block, so sending the result back keeps them. With no
// list, every question is selected; an empty list selects none. If q1 has a choice and q2 has
// nothing, selecting both leaves q1 alone and dismisses q2. A note does not count as an answer
// here: a question with only a note is dismissed and keeps the note.
model::AnswerMap dismissed_answers(std::string_view block_text,
                                   const std::optional<std::vector<std::string>>& questions) {
  model::AnswerMap answers;
  for (const auto& question : questions::read_questions_block(block_text).questions) {
    model::Answer answer = question.answer;
    bool selected = !questions || std::find(questions->begin(), questions->end(), question.id) != questions->end();
    if (selected && answer.choice.empty() && !answer.other) answer.dismissed = true;
    answers[question.id] = std::move(answer);
  }
  return answers;
}

model::QuestionsAnswerResult handle_message_questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params) {
  if (!params.comment) throw Error("dismiss needs a page or a conversation");
  // Without a message id the thread's opening message is meant, and without an index its first
  // questions block.
  const std::string message_id = params.message.value_or(*params.comment);
  const std::uint64_t index = params.index.value_or(0);
  std::optional<std::string> base;
  {
    // The lock is held in this inner scope only and released before handle_questions_answer starts
    // its own commit. If the block changes in between, the comparison with `base` there refuses
    // the dismissal.
    auto store = state.lock_store();
    if (model::Comment* thread = thread_in_store(*store, *params.comment)) {
      if (auto message = find_message(*thread, message_id)) {
        auto blocks = message_questions_blocks(*message->body);
        if (index < blocks.size()) base = questions::block_body(blocks[index]);
      }
    }
  }
  // An unknown thread, an unknown message and an index past the last block all end in this one
  // error.
  if (!base) {
    throw no_questions_block_error(*params.comment, index, message_id);
  }
  model::QuestionsAnswerParams answer{*params.comment, message_id, index, *base, dismissed_answers(*base, params.questions)};
  return handle_questions_answer(state, answer);
}

}  // namespace zenip::server
