// YAML scalars as front matter writes them.
#include "markdown/yaml_scalar.hpp"

#include <array>

#include "core/text.hpp"

namespace zenip::markdown {

namespace {


// An optional sign, then digits with an optional point and fraction (or a point and
// digits), then an optional exponent; or inf, infinity, nan in any case.
bool reads_as_float(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string word = text::ascii_lowered(text.substr(i));
  if (word == "inf" || word == "infinity" || word == "nan") return true;
  std::size_t digits = 0;
  while (i < text.size() && text::is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text::is_ascii_digit(text[i])) ++i, ++digits;
  }
  // Both digit loops feed one counter, so "5." and ".5" pass while "." or a lone sign fails here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && text::is_ascii_digit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Text left over means it is no number: "1.2.3" stops at its second point and so needs no quotes
  // on that account.
  return i == text.size();
}

}  // namespace

bool is_canonical_integer(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (!text::is_ascii_digit(c)) return false;
  }
  // A zero may lead only when it stands alone: "0" and "10" pass, "007" does not, since writing
  // the number back would drop its zeros.
  return text.size() == 1 || text[0] != '0';
}

bool is_plain_yaml_scalar(std::string_view text) {
  if (text.empty()) return false;
  if (text::trim(text).size() != text.size()) return false;
  static constexpr std::string_view indicators = "!\"#%&'*,-:>?@[]`{}|";
  // Only the first character counts here, so "a-b" may stay bare while "-5" is refused, although
  // is_canonical_integer accepts it.
  if (indicators.find(text[0]) != std::string_view::npos) return false;
  // A colon before a space or at the end would look like a key; "10:30" has neither and passes.
  if (text.find(": ") != std::string_view::npos || text.ends_with(':')) return false;
  if (text.find(" #") != std::string_view::npos) return false;
  if (text.find_first_of("\n\r\t") != std::string_view::npos) return false;
  static constexpr std::array<std::string_view, 8> words = {"no", "on", "yes", "off", "true", "null", "false", "~"};
  std::string lower = text::ascii_lowered(text);
  for (std::string_view word : words) {
    if (lower == word) return false;
  }
  // Of the texts shaped like numbers only canonical integers stay bare: "42" is plain, while
  // "007", "1.50" and "1e3" are not.
  return !(reads_as_float(text) && !is_canonical_integer(text));
}

std::string yaml_double_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace zenip::markdown
