/*
 * Checks, counts and formats the messages of one thread, working only on the comment, reply or
 * text handed in. Questions blocks and code marks are both found through
 * `render::read_code_marks`, so they rest on one reading of the markdown. Numbering has an order:
 * `renumber_comment_marks` stores fresh marks in the thread and its replies, and
 * `number_reply_marks` then reads a reply's stored marks to rewrite its body. A failed check
 * throws `Error` before anything is returned, while the numbering functions change the thread or
 * reply in place.
 */
#include "server/conversations/message_rules.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "render/code_marks.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"
#include "model/shared/code_mark.hpp"
#include "model/shared/describe.hpp"
#include "questions/questions_block.hpp"
#include "server/conversations/mark_numbers.hpp"

namespace zenip::server {
namespace {

// The first `count` characters of UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
  // Cutting happens on decoded characters, because a cut at a byte offset could split a multi-byte
  // UTF-8 sequence.
  std::u32string chars = format::decode_chars(text);
  if (chars.size() > count) chars.resize(count);
  return format::encode_chars(chars);
}

// The limit covers the kept text only, not the dots: with limit 60, a line of 60 characters stays
// whole and one of 61 becomes 60 characters plus "...", 63 in all.
std::string collapsed_and_cut(std::string_view text, std::size_t limit) {
  std::string line = format::collapse_white_space(text);
  if (char_count(line) <= limit) return line;
  return first_characters(line, limit) + "...";
}

// 0 stands for no references, which lets `next_mark_number` start a thread at 1.
std::uint32_t highest_reference(const std::vector<model::Reference>& refs) {
  std::uint32_t highest = 0;
  for (const auto& ref : refs) highest = std::max(highest, ref.n);
  return highest;
}

// Pairs the numbers a message's references already use with the code blocks read from its body,
// the input `model::number_code_marks` works on.
model::MarkedMessage marked_message(const std::vector<model::Reference>& refs, std::string_view body) {
  model::MarkedMessage message;
  for (const auto& ref : refs) message.references.push_back(ref.n);
  for (const auto& block : render::read_code_marks(body)) message.blocks.push_back({block.lang, block.marks});
  return message;
}

// A withheld notice counts here only until it is released; from then on `let_through` answers true
// for it instead.
bool held_now(const model::Comment& thread, std::string_view message_id) {
  return std::any_of(thread.notices.begin(), thread.notices.end(), [&](const model::Notice& notice) {
    return notice.kind == model::NoticeKind::withheld && !notice.released && notice.message == message_id;
  });
}

bool let_through(const model::Comment& thread, std::string_view message_id) {
  return std::any_of(thread.notices.begin(), thread.notices.end(), [&](const model::Notice& notice) {
    return notice.kind == model::NoticeKind::withheld && notice.released && notice.message == message_id;
  });
}

// A questions block of a message: its name in messages, its reading and where it opens.
struct MessageQuestions {
  // Blocks with an id are counted too: after a first block with the id `a`, a second one without
  // an id is named "2".
  std::string name;  // its id, else its number from 1
  questions::QuestionsBlock block;
  std::uint32_t first_line = 0;  // the message's line of the opening fence
};

std::vector<MessageQuestions> message_questions(std::string_view message) {
  std::vector<MessageQuestions> found;
  for (const auto& code : render::read_code_marks(message)) {
    if (code.lang != "questions") continue;
    std::string text;
    // Each line gets its newline back, so line numbers in the diagnostics count from the line
    // after the opening fence.
    for (const auto& line : code.lines) text += line + "\n";
    MessageQuestions entry;
    entry.block = questions::read_questions_block(text);
    entry.name = entry.block.id ? *entry.block.id : std::to_string(found.size() + 1);
    entry.first_line = code.line;
    found.push_back(std::move(entry));
  }
  return found;
}

std::uint32_t message_line(const MessageQuestions& entry, const model::Diagnostic& diagnostic) {
  return entry.first_line + diagnostic.line.value_or(0);
}

// Gives the thread's first message and its replies one shape. It borrows from the thread, so it
// must not outlive it or be kept across a change to its replies.
struct MessageView {
  std::string_view id;
  model::Author author;
  const std::vector<std::string>* to;
};

}  // namespace

std::size_t char_count(std::string_view text) { return format::decode_chars(text).size(); }

std::string append_paragraph(std::string body, std::string_view extra) {
  if (extra.empty()) return body;
  if (body.empty()) return std::string(extra);
  return body + "\n\n" + std::string(extra);
}

std::string check_suggestion(std::string_view suggestion) {
  // The local `text` does not get in the way of the namespace here: a name before `::` is looked
  // up only among namespaces and types.
  std::string text(text::trim(suggestion));
  const std::size_t count = char_count(text);
  if (count == 0) throw Error("a suggestion is empty");
  if (count > max_suggestion_chars) {
    throw Error(fmt::format("suggestion \"{}\" has {} characters, at most {}", text, count, max_suggestion_chars));
  }
  return text;
}

std::vector<std::string> check_suggestions(bool agent_author, const std::vector<std::string>& suggestions) {
  // An empty list returns before the author is looked at, so a human's message without suggestions
  // passes.
  if (suggestions.empty()) return {};
  if (!agent_author) throw Error("only an agent suggests answers");
  if (suggestions.size() > max_suggestions) {
    throw Error(fmt::format("{} suggestions, at most {} fit above the reply box", suggestions.size(),
                            max_suggestions));
  }
  std::vector<std::string> checked;
  for (const auto& suggestion : suggestions) checked.push_back(check_suggestion(suggestion));
  return checked;
}

std::string quote_references(const std::vector<model::Reference>& refs) {
  std::string out;
  std::optional<std::uint32_t> previous;
  for (const auto& ref : refs) {
    // Only neighbours are compared: the numbers 1, 1, 2 give two entries, but 1, 2, 1 give three.
    // Places sharing a number must therefore stand together.
    if (previous == ref.n) continue;
    previous = ref.n;
    if (!out.empty()) out += ">\n";
    out += fmt::format("> [{}] {}", ref.n, model::describe_reference(ref));
    // The block's excerpt is added only when the anchor has no quote of its own. Its newlines
    // become spaces so the entry stays on its one ">" line.
    if (const auto* block = std::get_if<model::AnchorBlock>(&ref.anchor); block && !block->quote && block->excerpt) {
      std::string excerpt = *block->excerpt;
      std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
      out += ": " + excerpt;
    }
    out += '\n';
  }
  // Without this empty line, markdown would take the text that follows as a continuation of the
  // quote.
  if (!out.empty()) out += '\n';
  return out;
}

std::string shorten_with_ellipsis(std::string_view text) { return collapsed_and_cut(text, 600); }

std::size_t agent_relay_count(const model::Comment& thread) {
  std::vector<MessageView> messages;
  messages.push_back({thread.id, thread.author, &thread.to});
  for (const auto& reply : thread.replies) messages.push_back({reply.id, reply.author, &reply.to});
  // `start` ends up just after the human's last message, or at 0 when the human wrote none.
  std::size_t start = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].author == model::Author::user) start = i + 1;
  }
  // Searches backwards for the latest message let through. That message is itself counted, as
  // `start` becomes `i` and not `i + 1`: for human, agent, agent let through, agent, all with
  // addressees and none held, the count is 2.
  for (std::size_t i = messages.size(); i-- > 0;) {
    if (let_through(thread, messages[i].id)) {
      start = std::max(start, i);
      break;
    }
  }
  std::size_t count = 0;
  for (std::size_t i = start; i < messages.size(); ++i) {
    const auto& message = messages[i];
    if (message.author == model::Author::agent && !message.to->empty() && !held_now(thread, message.id)) ++count;
  }
  return count;
}

std::uint32_t next_mark_number(const model::Comment& thread) {
  std::uint32_t highest = highest_reference(thread.refs);
  for (const auto& mark : thread.code_marks) highest = std::max(highest, mark.n);
  for (const auto& reply : thread.replies) {
    highest = std::max(highest, highest_reference(reply.refs));
    for (const auto& mark : reply.code_marks) highest = std::max(highest, mark.n);
  }
  return highest + 1;
}

// All messages are numbered together in thread order, since an earlier message's marks shift the
// later ones. `marks[0]` belongs to the thread's own body and `marks[i + 1]` to reply `i`. A
// change to the thread's own marks is not reported in the result.
std::vector<std::size_t> renumber_comment_marks(model::Comment& thread) {
  std::vector<model::MarkedMessage> messages;
  messages.push_back(marked_message(thread.refs, thread.body));
  for (const auto& reply : thread.replies) messages.push_back(marked_message(reply.refs, reply.body));
  auto marks = model::number_code_marks(messages);
  thread.code_marks = std::move(marks[0]);
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < thread.replies.size(); ++i) {
    if (thread.replies[i].code_marks == marks[i + 1]) continue;
    thread.replies[i].code_marks = std::move(marks[i + 1]);
    changed.push_back(i);
  }
  return changed;
}

// The body is replaced only when the rewrite gives a text; otherwise it stays as written.
// `reply.code_marks` must be up to date before the call, because its numbers are taken from there
// and not from the body.
std::optional<std::string> number_reply_marks(model::Reply& reply) {
  std::vector<std::uint32_t> numbers;
  for (const auto& ref : reply.refs) numbers.push_back(ref.n);
  for (const auto& mark : reply.code_marks) numbers.push_back(mark.n);
  auto rewrite = rewrite_reply_marks(reply.body, std::move(numbers));
  if (rewrite.text) reply.body = std::move(*rewrite.text);
  // A member of a local is not moved by a plain `return`, so without `std::move` the notice would
  // be copied.
  return std::move(rewrite.notice);
}

void add_context_page(model::Comment& thread, std::string_view page) {
  for (const auto& entry : thread.context) {
    if (const auto* named = std::get_if<model::ContextPage>(&entry); named && named->page == page) return;
  }
  thread.context.push_back(model::ContextPage{std::string(page)});
}

// White space goes before the "@", so " @@bob " becomes "bob". Only neighbouring repeats are
// dropped: "a", "@a", "b", "a" gives a, b, a.
std::vector<std::string> clean_addressees(const std::vector<std::string>& names) {
  std::vector<std::string> cleaned;
  for (const auto& name : names) {
    std::string_view text = text::trim(name);
    while (!text.empty() && text.front() == '@') text.remove_prefix(1);
    if (text.empty()) continue;
    if (!cleaned.empty() && cleaned.back() == text) continue;
    cleaned.emplace_back(text);
  }
  return cleaned;
}

// Stops at the first error, in block order. Milder diagnostics pass here and are left to
// `questions_block_warnings`. Ids are compared only between blocks that have one, so a block named
// by its number cannot clash with an id.
void check_message_questions_blocks(std::string_view message) {
  std::vector<std::string> ids;
  for (const auto& entry : message_questions(message)) {
    for (const auto& diagnostic : entry.block.diagnostics) {
      if (diagnostic.severity != model::Severity::error) continue;
      throw Error(fmt::format("the questions block {} does not read, line {} of the message: {}", entry.name,
                              message_line(entry, diagnostic), diagnostic.message));
    }
    if (!entry.block.id) continue;
    if (std::find(ids.begin(), ids.end(), *entry.block.id) != ids.end()) {
      throw Error(fmt::format("two questions blocks in the message have the id `{}`", *entry.block.id));
    }
    ids.push_back(*entry.block.id);
  }
}

// Takes diagnostics of every severity, errors included, and does not look for repeated ids.
std::vector<std::string> questions_block_warnings(std::string_view message) {
  std::vector<std::string> warnings;
  for (const auto& entry : message_questions(message)) {
    for (const auto& diagnostic : entry.block.diagnostics) {
      warnings.push_back(fmt::format("the questions block {}, line {} of the message: {}", entry.name,
                                     message_line(entry, diagnostic), diagnostic.message));
    }
  }
  return warnings;
}

// The kind wins over the label when an agent has both.
std::string export_author_label(model::Author author, const std::optional<model::AgentIdentity>& agent) {
  if (author == model::Author::user) return "You";
  if (agent && agent->kind) return fmt::format("Agent ({})", *agent->kind);
  if (agent && agent->label) return fmt::format("Agent ({})", *agent->label);
  return "Agent";
}

// A title is used as it stands, without collapsing or cutting; the limit applies only to the body.
std::string export_thread_name(const model::Comment& thread) {
  if (thread.title) return *thread.title;
  return collapsed_and_cut(thread.body, 60);
}

}  // namespace zenip::server
