/*
 * Finds the names a message mentions with "@" and tells which of them have the form of an agent
 * name. mentioned_names goes through the body line by line, leaves out fenced blocks and quotes,
 * strips code spans and link targets, and has names_of_line append what it finds to one list.
 * is_agent_name is a separate, stricter test for the results, because a mention may hold capitals
 * and non-ASCII bytes.
 */
#include "server/statuses/announced_names.hpp"

#include "core/text.hpp"
#include "server/threads/mentions.hpp"

namespace zenip::server {
namespace {

bool name_byte(unsigned char c) {
  // Bytes from 0x80 up are parts of multi-byte UTF-8 characters, so an accented letter does not
  // cut a name short.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c >= 0x80;
}

bool starts_name(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// Each "](" up to the next ")" becomes "] ": link targets name nobody.
std::string without_link_targets(std::string line) {
  for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 1)) {
    const std::size_t close = line.find(')', at + 2);
    if (close == std::string::npos) break;
    line.replace(at, close - at + 1, "] ");
  }
  return line;
}

void names_of_line(std::string_view line, std::vector<std::string>& out) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] != '@') continue;
    // Keeps addresses out: in "me@host" the "@" follows a name byte.
    if (at > 0 && (name_byte(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '@')) continue;
    if (at + 1 >= line.size() || !starts_name(static_cast<unsigned char>(line[at + 1]))) continue;
    std::size_t end = at + 1;
    while (end < line.size() && name_byte(static_cast<unsigned char>(line[end]))) ++end;
    std::string_view name = line.substr(at + 1, end - at - 1);
    while (!name.empty() && (name.back() == '-' || name.back() == '.' || name.back() == '_')) name.remove_suffix(1);
    if (!name.empty()) out.emplace_back(name);
    // The loop's own step then lands on the first byte after the name.
    at = end - 1;
  }
}

}  // namespace

std::vector<std::string> mentioned_names(std::string_view body) {
  std::vector<std::string> out;
  std::string_view fence;
  for (std::string_view line : text::split_lines(body)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view lead = text::trim_ascii(line);
    if (!fence.empty()) {
      // Only the same three characters close a fence, so "~~~" inside a backtick block is text. An
      // unclosed fence hides the rest of the body.
      if (lead.starts_with(fence)) fence = {};
      continue;
    }
    if (lead.starts_with("```") || lead.starts_with("~~~")) {
      fence = lead.substr(0, 3);
      continue;
    }
    if (lead.starts_with('>')) continue;
    names_of_line(without_link_targets(strip_code_spans(line)), out);
  }
  return out;
}

bool is_agent_name(std::string_view name) {
  if (name.empty()) return false;
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!alnum(name.front()) || !alnum(name.back())) return false;
  for (char c : name) {
    if (!alnum(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

}  // namespace zenip::server
