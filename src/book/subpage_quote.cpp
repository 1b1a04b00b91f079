/*
 * Builds the opening quote of a sub page line by line, escaping the excerpt and the title so that
 * they show as plain words.
 */
#include "book/subpage_quote.hpp"

#include "markdown/front_matter.hpp"
#include "core/text.hpp"

namespace zenip::book {

// Working byte by byte leaves UTF-8 intact, as the escaped characters are all ASCII.
std::string escape_markdown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (std::string_view("#*<>[\\]_`|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string subpage_quote(std::string_view excerpt, std::string_view target, std::string_view title) {
  std::string out;
  const std::string_view trimmed = text::trim(excerpt);
  if (!trimmed.empty()) {
    for (auto line : text::split_lines(trimmed)) {
      // Removed before the blanks, which a "\r" would otherwise shield.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      out += line.empty() ? std::string(">") : "> " + escape_markdown_text(line);
      out += '\n';
    }
  }
  // The target goes in unescaped; an empty excerpt leaves just these two lines.
  out += ">\n> [" + escape_markdown_text(title) + "](" + std::string(target) + ")";
  return out;
}

}  // namespace zenip::book
