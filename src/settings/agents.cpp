/*
 * Reads an agent command into words and writes words back as one line. parse_agent_command picks
 * the reader by the form of the value: a JSON list goes item by item, a text starting with [ goes
 * to the JSON reader, and other text to the shell splitter. Quoting emits forms that the splitter
 * undoes, so joining and splitting again gives equal words. The field defaults use the same
 * joining where a command has empty words.
 */
#include "settings/agents.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "settings/settings.hpp"

namespace zenip::settings {
namespace {

// Bytes of the UTF-8 character at the start of `text` (1 for a broken byte).
std::size_t char_length(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would compare as negative. The text
  // must not be empty.
  unsigned char lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Cuts the length of a character that the text ends in the middle of.
  return std::min(length, text.size());
}

bool is_white_space(std::string_view character) { return text::trim(character).empty(); }

std::vector<std::string> split_shell_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word from no word at all: a '' b gives three words, while the extra
  // blanks in a run give none.
  bool started = false;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = char_length(line.substr(i));
    std::string_view character = line.substr(i, length);
    if (is_white_space(character)) {
      if (started) words.push_back(std::exchange(word, {}));
      started = false;
      i += length;
    } else if (character == "\\") {
      started = true;
      ++i;
      if (i < line.size()) {
        std::size_t next = char_length(line.substr(i));
        word += line.substr(i, next);
        i += next;
      }
    } else if (character == "'") {
      started = true;
      auto close = line.find('\'', i + 1);
      if (close == std::string_view::npos) throw Error("a ' is not closed in " + text::debug_quoted(line));
      word += line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (character == "\"") {
      started = true;
      for (++i;; ++i) {
        // A backslash as the last byte counts as unclosed too, since the step below reads the byte
        // after it.
        if (i >= line.size() || (line[i] == '\\' && i + 1 >= line.size())) {
          throw Error("a \" is not closed in " + text::debug_quoted(line));
        }
        if (line[i] == '"') break;
        if (line[i] == '\\') {
          char next = line[i + 1];
          // Between double quotes a backslash escapes a quote or a backslash and stays in the word
          // before anything else: "a\n" gives the four bytes' middle part a\n unchanged.
          if (next != '"' && next != '\\') word += '\\';
          word += next;
          ++i;
        } else {
          word += line[i];
        }
      }
      ++i;
    } else {
      started = true;
      word += character;
      i += length;
    }
  }
  if (started) words.push_back(std::move(word));
  return words;
}

// Bytes of characters outside ASCII match none of these, so a word holding one gets quoted.
bool is_safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_./:=@").find(c) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> read_json_texts(std::string_view text) {
  json::value parsed = json::parse(text);
  if (!parsed.is_array()) throw Error("expected a list of texts");
  std::vector<std::string> texts;
  for (const auto& item : parsed.as_array()) {
    if (!item.is_string()) throw Error("expected a list of texts");
    texts.emplace_back(item.get_string());
  }
  return texts;
}

std::vector<std::string> parse_agent_command(const json::value& value) {
  std::vector<std::string> words;
  if (value.is_string()) {
    std::string_view line = value.get_string();
    // The first character that is not blank decides, so a line starting with [ is never split as a
    // shell line.
    if (text::trim(line).starts_with('[')) {
      words = with_context("a command is a list like [\"claude\", \"-p\"]", [&] { return read_json_texts(line); });
    } else {
      words = split_shell_line(line);
    }
  } else if (value.is_array()) {
    for (const auto& item : value.get_array()) {
      if (!item.is_string()) throw Error("a command is a list of texts");
      words.emplace_back(item.get_string());
    }
  } else {
    throw Error("a command is a text or a list of texts, not " + json::to_compact(value));
  }
  // Later words may be empty, since an option can take an empty value.
  if (words.empty() || text::trim(words.front()).empty()) throw Error("the command is empty");
  return words;
}

std::string shell_quote(std::string_view word) {
  if (word.empty()) return "\"\"";
  if (std::all_of(word.begin(), word.end(), is_safe)) return std::string(word);
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string shell_join(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) {
    // The test for the first word holds even when that word is empty, because shell_quote then
    // returns two quote characters.
    if (!line.empty()) line += ' ';
    line += shell_quote(word);
  }
  return line;
}

std::optional<std::string> integration_field_default(std::string_view integration, std::string_view field) {
  if (integration == "figma" && field == "file") {
    config::Config config = load_config_or_default();
    if (config.figma && config.figma->file) return *config.figma->file;
    return std::nullopt;
  }
  if (integration == "gitlab" && field == "host") return std::string(public_gitlab_host);
  if (field == "command") {
    // The one-shot Claude Code print run for the model "haiku"; the task's
    // instructions follow as the value of --system-prompt.
    if (integration == "agent-claude") {
      // The empty words after --tools and --setting-sources come out as "", so they stay words of
      // their own when the line is split again.
      return shell_join({"claude", "-p", "--model", "haiku", "--tools", "", "--no-session-persistence",
                         "--setting-sources", "", "--strict-mcp-config", "--system-prompt"});
    }
    if (integration == "agent-codex") return "codex exec --skip-git-repo-check";
    if (integration == "agent-opencode") return "opencode run";
  }
  if (integration == "superwhisper" && field == "folder") return "~/Documents/superwhisper/recordings";
  return std::nullopt;
}

}  // namespace zenip::settings
