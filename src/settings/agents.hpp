#pragma once
// Agent command lines: the words with which an agent tool is run for one-shot tasks,
// given as one shell-style line, a JSON list written as text, or a list of texts;
// written back as one line that a POSIX shell (and parse_agent_command) splits into
// the same words. Also the values set-up fields take when the user gives none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace zenip::settings {

// The words of an agent command value. Never empty, and the first word is never
// blank. Fails with one of: "a command is a list like [\"claude\", \"-p\"]" (over
// the JSON reader's error), "a ' is not closed in ...", "a \" is not closed in ...",
// "a command is a list of texts", "a command is a text or a list of texts, not ...",
// "the command is empty".
std::vector<std::string> parse_agent_command(const json::value& value);

// One word quoted for a POSIX shell: "" for the empty word; a word of ASCII letters,
// digits and - _ . / : = @ unchanged; any other word in single quotes (a ' inside
// as '\''), so no character of it is ever read by the shell as syntax.
std::string shell_quote(std::string_view word);
// The words quoted and joined by single spaces.
std::string shell_join(const std::vector<std::string>& words);

// A JSON list of texts written as text. Fails with the JSON reader's error.
std::vector<std::string> read_json_texts(std::string_view text);

// The value of a set-up field that the user left empty, or nothing.
std::optional<std::string> integration_field_default(std::string_view integration, std::string_view field);

}  // namespace zenip::settings
