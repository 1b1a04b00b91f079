#pragma once
// Reads the skill's markdown the way an agent does: the fenced blocks (also those
// inside an outer fence, such as a questions block inside a heredoc example), the
// command lines it shows (fence lines and code spans that start with `zenip `), and
// the headings an agent can be sent to.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::skill::testing {

struct Fence {
  std::string info;  // the first word after the fence, empty for a bare fence
  std::string body;  // dedented by the fence's own indentation
  std::size_t line = 0;  // the opening fence's line, from 1
};

// Every fenced block of the text, outer ones before the ones nested in them.
std::vector<Fence> fences(std::string_view text);

struct ShownCommand {
  std::vector<std::string> words;  // after `zenip`, as a shell would split them
  std::string text;                // as written, for the failure message
};

// The `zenip ...` commands of the text: lines of fences (outputs, marked `text`, left
// out), including a heredoc body as one word, and code spans outside fences.
std::vector<ShownCommand> shown_commands(std::string_view text);

// The texts of `#`-headings, without the marks.
std::vector<std::string> headings(std::string_view text);

// Splits a command line into words as a POSIX shell does for plain words and quotes;
// stops at an unquoted `|`, `;`, `&`, `<`, `>` or `#`.
std::vector<std::string> shell_words(std::string_view line);

}  // namespace zenip::skill::testing
