#pragma once
// The small rules every conversation message follows, shared by adding, answering,
// editing and exporting: joining a body with its embeds, checking suggested answers,
// quoting references and attachments in review notes, shortening a quoted body, the
// count that holds an agent's message to other agents back, and the numbering of a
// thread's code marks. Pure functions of their inputs; no lock is taken.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/shared/attachment.hpp"
#include "model/conversations/comment.hpp"
#include "model/shared/reference.hpp"

namespace zenip::server {

inline constexpr std::size_t max_suggestions = 4;
inline constexpr std::size_t max_suggestion_chars = 60;

// The number of characters (Unicode scalar values) of UTF-8 text.
std::size_t char_count(std::string_view text);

// The body, an empty line and the extra text; either alone when the other is empty.
std::string append_paragraph(std::string body, std::string_view extra);

// One suggested answer trimmed; fails "a suggestion is empty" or
// "suggestion "<text>" has <n> characters, at most 60".
std::string check_suggestion(std::string_view suggestion);
// The trimmed list; none is fine from anyone, else only from an agent and at most four.
std::vector<std::string> check_suggestions(bool agent_author, const std::vector<std::string>& suggestions);

// A quote block naming the references, one entry per number (the first of a run of
// equal numbers), entries parted by a line ">", ending in an empty line; empty for none.
std::string quote_references(const std::vector<model::Reference>& refs);

// White space runs made one space, trimmed, and cut to 600 characters followed by "...".
std::string shorten_with_ellipsis(std::string_view text);

// Agent messages with addressees since the human last wrote (or since the last
// message the human let through, when later), not counting those held back now.
std::size_t agent_relay_count(const model::Comment& thread);

// One more than the highest reference or code mark number of the thread; 1 for none.
std::uint32_t next_mark_number(const model::Comment& thread);
// Rebuilds the code marks of every message so they run on after the numbers before them.
// Returns the positions of the replies whose marks it changed.
std::vector<std::size_t> renumber_comment_marks(model::Comment& thread);
// A reply's marks read in the conversation's numbering (mark_numbers.hpp), after the
// thread's marks were numbered: a new reply and an edited one alike. The notice for
// its author when they could not be.
std::optional<std::string> number_reply_marks(model::Reply& reply);
// Appends a page entry unless one with exactly that key is there.
void add_context_page(model::Comment& thread, std::string_view page);

// Names cut of white space and leading "@", empty ones dropped, a name equal to the
// one just before it dropped.
std::vector<std::string> clean_addressees(const std::vector<std::string>& names);

// The questions blocks an agent writes into a message must read and have distinct ids:
// fails "the questions block <id or number> does not read, line <n> of the message:
// <reason>" or "two questions blocks in the message have the id `<id>`".
void check_message_questions_blocks(std::string_view message);
// Every problem of the message's questions blocks, "the questions block <id or
// number>, line <n> of the message: <problem>"; answered beside a stored message.
std::vector<std::string> questions_block_warnings(std::string_view message);

// "You" for the human; "Agent (<kind or label>)" or "Agent" for an agent.
std::string export_author_label(model::Author author, const std::optional<model::AgentIdentity>& agent);
// The title, else the first message collapsed to one line and cut to 60 characters.
std::string export_thread_name(const model::Comment& thread);

}  // namespace zenip::server
