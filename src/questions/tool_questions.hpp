#pragma once
// The questions block made of the questions an agent meant to ask in its agent tool's
// own dialog (Claude Code's AskUserQuestion `tool_input`): id "fragen", one question
// per asked question, ids from the headers, "(Recommended)" marks turned into
// `recommended: true`. Pure; every input gives a block that reads.
#include <string>

#include "core/json.hpp"

namespace zenip::questions {

// The block's text without fences and without a final line feed.
std::string questions_block_from_tool_input(const json::value& tool_input);

// A question's id from its header: lower case, letters and digits kept, every other
// run of characters one "-", none at either end.
std::string header_slug(std::string_view header);

}  // namespace zenip::questions
