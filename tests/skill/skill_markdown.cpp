/*
 * Works in one pass per nesting level: split_fences walks the lines once and parts the text into
 * fenced blocks and remaining prose, and the public scans of blocks, commands and headings start
 * from that split. Commands from fence lines and from code spans both go through shell_words, so
 * they are cut into words by the same rules. The functions keep no state between calls.
 */
#include "skill/skill_markdown.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace zenip::skill::testing {
namespace {

// A final newline adds no empty last line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::size_t indent_of(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // A line of blanks alone counts as all indent, so removing that many characters never runs past
  // its end.
  return first == std::string_view::npos ? line.size() : first;
}

// The number of backticks opening a fence on this line, 0 when it is none.
std::size_t fence_ticks(std::string_view line) {
  line.remove_prefix(indent_of(line));
  std::size_t ticks = 0;
  while (ticks < line.size() && line[ticks] == '`') ++ticks;
  return ticks >= 3 ? ticks : 0;
}

std::string first_word(std::string_view info) {
  const std::string info_text(text::trim_ascii(info));
  return info_text.substr(0, info_text.find_first_of(" \t"));
}

// A closing line holds backticks alone, at least as many as the opening. So a fence of four is not
// ended by a line of three, which is how one block can hold another.
bool is_closing(std::string_view line, std::size_t ticks) {
  const std::size_t closing = fence_ticks(line);
  return closing >= ticks && text::trim_ascii(line).find_first_not_of('`') == std::string::npos;
}

struct TopLevel {
  std::vector<Fence> fences;
  std::string prose;  // the text outside fences, fences replaced by blank lines
};

TopLevel split_fences(std::string_view text) {
  TopLevel result;
  const auto lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t ticks = fence_ticks(lines[i]);
    if (ticks == 0) {
      result.prose += std::string(lines[i]) + "\n";
      continue;
    }
    const std::size_t indent = indent_of(lines[i]);
    Fence fence{first_word(lines[i].substr(indent + ticks)), "", i + 1};
    // Starts after the opening line and leaves i on the closing one, which the outer loop then
    // steps over. A fence that is never closed runs to the end of the text.
    for (++i; i < lines.size() && !is_closing(lines[i], ticks); ++i) {
      std::string_view line = lines[i];
      // Takes off at most the fence's own indent: under a fence indented by 3, a line indented by
      // 5 keeps 2 blanks and one indented by 2 loses just those 2.
      line.remove_prefix(std::min(indent, indent_of(line)));
      fence.body += std::string(line) + "\n";
    }
    result.prose += "\n";
    result.fences.push_back(std::move(fence));
  }
  return result;
}

// The code spans of prose, a line break inside one read as a space.
std::vector<std::string> code_spans(std::string_view prose) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  while ((at = prose.find('`', at)) != std::string_view::npos) {
    std::size_t ticks = 0;
    while (at + ticks < prose.size() && prose[at + ticks] == '`') ++ticks;
    // The closing marks are sought with the length of the opening run, so a span in double
    // backticks can hold a single one.
    const std::string marks(ticks, '`');
    const auto close = prose.find(marks, at + ticks);
    if (close == std::string_view::npos) break;
    std::string span(prose.substr(at + ticks, close - at - ticks));
    std::replace(span.begin(), span.end(), '\n', ' ');
    spans.push_back(std::string(text::trim_ascii(span)));
    at = close + ticks;
  }
  return spans;
}

constexpr std::string_view heredoc_start = "\"$(cat <<'EOF'";
constexpr std::string_view heredoc_end = ")\"";

std::vector<std::string> words_after_zenip(std::string_view line) {
  auto words = shell_words(line);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

void fence_commands(const Fence& fence, std::vector<ShownCommand>& out) {
  const auto lines = lines_of(fence.body);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line(text::trim_ascii(lines[i]));
    if (!line.starts_with("zenip ")) continue;
    // The blank before the backslash stays and keeps the words apart: "zenip open \" and "  docs"
    // join to "zenip open docs".
    while (line.ends_with("\\") && i + 1 < lines.size())
      line = line.substr(0, line.size() - 1) + std::string(text::trim_ascii(lines[++i]));
    const auto start = line.find(heredoc_start);
    if (start == std::string::npos) {
      out.push_back({words_after_zenip(line), line});
      continue;
    }
    std::string body;
    std::string text = line;
    // EOF must stand alone and unindented, which holds in an indented fence because the body was
    // dedented before.
    for (++i; i < lines.size() && lines[i] != "EOF"; ++i) body += std::string(lines[i]) + "\n";
    std::string rest = i + 1 < lines.size() ? std::string(lines[++i]) : "";
    text += "\n" + body + "EOF\n" + rest;
    if (rest.starts_with(heredoc_end)) rest = rest.substr(heredoc_end.size());
    // The cut falls before the opening quote, so shell_words never meets a quote left open; the
    // body then goes in as one word, unsplit, followed by the words after the closing mark.
    auto words = words_after_zenip(line.substr(0, start));
    words.push_back(body);
    for (auto& word : shell_words(rest)) words.push_back(std::move(word));
    out.push_back({std::move(words), text});
  }
}

}  // namespace

std::vector<Fence> fences(std::string_view text) {
  std::vector<Fence> all;
  for (auto& fence : split_fences(text).fences) {
    all.push_back(fence);
    for (auto& inner : fences(fence.body)) {
      inner.line += fence.line;
      all.push_back(std::move(inner));
    }
  }
  return all;
}

std::vector<ShownCommand> shown_commands(std::string_view text) {
  std::vector<ShownCommand> commands;
  const TopLevel top = split_fences(text);
  // Just the outer fences are walked: the lines of a nested block are already in the outer body,
  // and would be counted twice otherwise.
  for (const auto& fence : top.fences) {
    if (fence.info != "text") fence_commands(fence, commands);
  }
  for (const auto& span : code_spans(top.prose)) {
    if (span.starts_with("zenip ")) commands.push_back({words_after_zenip(span), span});
  }
  return commands;
}

std::vector<std::string> headings(std::string_view text) {
  std::vector<std::string> found;
  for (auto line : lines_of(split_fences(text).prose)) {
    if (!line.starts_with("#")) continue;
    const auto text_start = line.find_first_not_of('#');
    // A blank must follow the marks, so "#tag" is no heading, nor is a line of marks alone.
    if (text_start != std::string_view::npos && line[text_start] == ' ')
      found.push_back(std::string(text::trim_ascii(line.substr(text_start))));
  }
  return found;
}

std::vector<std::string> shell_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being non-empty, so that '' still gives an empty word. Adjacent pieces
  // join: a'b c'd is the one word "ab cd".
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'') {
      const auto close = line.find('\'', i + 1);
      word += line.substr(i + 1, close - i - 1);
      in_word = true;
      i = close == std::string_view::npos ? line.size() : close;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Inside double quotes a backslash is dropped only before ", \, $ or a backtick; in "a\n"
        // both the backslash and the n stay.
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos)
          ++i;
        word += line[i];
      }
      in_word = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      // Must be reset here, as the # test below relies on it: # ends the line only where a word
      // would start, so a#b stays whole.
      in_word = false;
    } else if (std::string_view("|;&<>").find(c) != std::string_view::npos || (c == '#' && !in_word)) {
      break;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace zenip::skill::testing
