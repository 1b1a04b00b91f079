#include "support/patterns.hpp"

#include <regex>

namespace zenip::testing {

bool matches_whole(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

bool contains_match(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

std::string replace_matches(const std::string& text, const std::string& pattern, const std::string& with) {
  return std::regex_replace(text, std::regex(pattern), with);
}

std::vector<Match> all_matches(const std::string& text, const std::string& pattern) {
  const std::regex compiled(pattern);
  std::vector<Match> matches;
  for (std::sregex_iterator it(text.begin(), text.end(), compiled), end; it != end; ++it) {
    Match& match = matches.emplace_back();
    for (const auto& group : *it) {
      match.push_back(group.matched ? std::optional<std::string>(group.str()) : std::nullopt);
    }
  }
  return matches;
}

}  // namespace zenip::testing
