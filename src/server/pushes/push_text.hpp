#pragma once
// The text of one push: what the agent reads in its pane. A header "zenip · <session>
// · " before the first line, one line per entry beginning with "- " (sub-lines
// indented by two blanks), the team line for a lead, and on a briefing push the rules
// block that tells the agent how to answer. One answered questions block alone has a
// compact form of its own. Pure: reads no state, fails on nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/questions/question.hpp"
#include "model/shared/reference.hpp"
#include "server/pushes/push_entry.hpp"

namespace zenip::server::pushes {

std::string write_push_text(std::string_view session_name, std::uint64_t cursor, const std::vector<PushEntry>& entries,
                            const PushTeam& team, bool brief);

// White space collapsed; past 140 characters cut there with "..." after it.
std::string squeeze_text(std::string_view text);
// "page <p>", "pages <p>, <q>", "diagram <d>" or "the whole book".
std::string comment_context_text(const model::Comment& thread);
// "conversation " and the quoted title, or "conversation without a title".
std::string conversation_label(const model::Comment& thread);

void reference_lines(const std::vector<model::Reference>& refs, std::vector<std::string>& lines);
void code_mark_lines(const std::vector<model::CodeMark>& marks, std::vector<std::string>& lines);
std::vector<std::string> answer_lines(const std::vector<model::Answered>& answers);

}  // namespace zenip::server::pushes
