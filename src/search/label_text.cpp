#include "search/label_text.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace zenip::search {
namespace {

// HTML's white space, which leaves out the vertical tab that text::is_ascii_space counts.
bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A tag starts with a letter, or "/" and a letter: "a < b" stays text.
bool opens_tag(std::string_view rest) {
  if (rest.size() < 2) return false;
  std::size_t at = rest[1] == '/' ? 2 : 1;
  return at < rest.size() && std::isalpha(static_cast<unsigned char>(rest[at]));
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> references{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
    {"&nbsp;", " "}, {"#quot;", "\""}, {"#amp;", "&"}, {"#lt;", "<"}, {"#gt;", ">"}, {"#39;", "'"},
}};

}  // namespace

std::string label_text(std::string_view label) {
  std::string out;
  bool space = false;
  auto put = [&](std::string_view piece) {
    for (char c : piece) {
      if (is_html_space(c)) {
        space = !out.empty();
        continue;
      }
      if (space) out += ' ';
      space = false;
      out += c;
    }
  };
  for (std::size_t i = 0; i < label.size();) {
    std::string_view rest = label.substr(i);
    if (rest[0] == '<' && opens_tag(rest)) {
      auto close = rest.find('>');
      if (close != std::string_view::npos) {
        // A tag separates words only where it breaks the line or ends a block.
        std::string_view tag = rest.substr(0, close + 1);
        if (tag.starts_with("<br") || tag.starts_with("<BR") || tag.starts_with("</p") || tag.starts_with("</div")) put(" ");
        i += close + 1;
        continue;
      }
    }
    bool replaced = false;
    if (rest[0] == '&' || rest[0] == '#') {
      for (const auto& [written, character] : references) {
        if (rest.starts_with(written)) {
          put(character);
          i += written.size();
          replaced = true;
          break;
        }
      }
    }
    if (replaced) continue;
    put(rest.substr(0, 1));
    ++i;
  }
  return out;
}

}  // namespace zenip::search
