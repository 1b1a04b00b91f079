/*
 * Turns free text into agent names and tests whether a text already is one. The rules sit in
 * normalize_agent_name alone: check_agent_name accepts a text that normalizing leaves unchanged,
 * and default_agent_name passes its pick through the same function.
 */
#include "server/sessions/agent_names.hpp"

#include <utf8proc.h>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "format/chars.hpp"

namespace zenip::server {
namespace {

// ASCII only, which makes the narrowing cast to `char` in normalize_agent_name lossless.
bool kept_in_name(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// Narrower than kept_in_name: `-`, `_` and `.` may stand inside a name but are cut from its ends.
bool alphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The first word of a label, white space being Unicode White_Space.
std::string first_word(std::string_view label) {
  std::string_view rest = text::trim(label);
  std::size_t end = 0;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(rest.data());
  while (end < rest.size()) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t used =
        utf8proc_iterate(bytes + end, static_cast<utf8proc_ssize_t>(rest.size() - end), &c);
    // Bytes that are no valid UTF-8 are stepped over one at a time and stay in the word; without
    // the step the loop would not end.
    if (used <= 0) {
      ++end;
      continue;
    }
    if (text::is_white_space(static_cast<char32_t>(c))) break;
    end += static_cast<std::size_t>(used);
  }
  return std::string(rest.substr(0, end));
}

}  // namespace

std::optional<std::string> normalize_agent_name(std::string_view text) {
  std::string built;
  for (char32_t c : format::decode_chars(text::unicode_lower(text::trim(text)))) {
    if (kept_in_name(c)) {
      built.push_back(static_cast<char>(c));
    } else if (built.empty() || built.back() != '-') {
      // `Ann & Bob` becomes `ann-bob`: the first space adds the `-`, and the `&` and second space
      // find it there already.
      built.push_back('-');
    }
  }
  std::size_t first = 0;
  while (first < built.size() && !alphanumeric(built[first])) ++first;
  std::size_t last = built.size();
  while (last > first && !alphanumeric(built[last - 1])) --last;
  if (first == last) return std::nullopt;
  std::string name = built.substr(first, last - first);
  if (name.size() > 40) name.resize(40);
  return name;
}

std::string check_agent_name(std::string_view text) {
  auto normal = normalize_agent_name(text);
  // `Ann` is refused rather than quietly changed to `ann`.
  if (!normal || *normal != text) {
    throw Error(fmt::format("`{}` is no agent name: use lower case letters, digits, `-`, `_` and `.`", text));
  }
  return *normal;
}

std::string default_agent_name(const model::AgentIdentity& identity) {
  std::string base;
  if (identity.name) {
    base = *identity.name;
  } else if (identity.kind) {
    base = *identity.kind;
  } else if (identity.label) {
    base = first_word(*identity.label);
  }
  // A given name of `!!!` ends as `agent`; the kind and label are not tried after it.
  return normalize_agent_name(base).value_or("agent");
}

}  // namespace zenip::server
