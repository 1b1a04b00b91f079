/*
 * Gathers environment names and variables, and keeps private values out of the text that scripts
 * leave behind. `private_value_list` derives each value's possible spellings,
 * `blank_private_values` replaces them, and `merge_script_outcome` applies that to a script's
 * tests, error and logs. The list must be built with the same encoder that writes the query, or an
 * encoded value would not be found.
 */
#include "requests/private_values.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <set>

namespace zenip::requests {
namespace {

bool is_ascii_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void append_escape(std::string& out, unsigned char c) { out += fmt::format("%{:02X}", c); }

// Unlike the query encoder this also escapes '%', so "%2F" becomes "%252F". The bytes are taken as
// unsigned, which keeps every escape at two digits.
std::string encode_fully(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else append_escape(out, c);
  }
  return out;
}

void insert_all(std::map<std::string, std::string>& into, const EnvironmentMap& from, const std::string& name) {
  auto found = from.find(name);
  if (found == from.end()) return;
  // Overwrites what is there, so the order of the calls decides which file wins.
  for (const auto& [key, value] : found->second) into[key] = value;
}

}  // namespace

std::vector<std::string> environment_names(const EnvFiles& files) {
  std::set<std::string> names;
  for (const auto& [name, _] : files.public_envs) names.insert(name);
  for (const auto& [name, _] : files.private_envs) names.insert(name);
  return {names.begin(), names.end()};
}

std::map<std::string, std::string> environment_variables(const EnvFiles& files,
                                                         const std::optional<std::string>& environment) {
  std::map<std::string, std::string> variables;
  insert_all(variables, files.public_envs, "$shared");
  insert_all(variables, files.private_envs, "$shared");
  if (environment) {
    insert_all(variables, files.public_envs, *environment);
    insert_all(variables, files.private_envs, *environment);
  }
  return variables;
}

std::vector<std::string> private_value_list(const EnvFiles& files) {
  std::set<std::string> values;
  for (const auto& [_, variables] : files.private_envs) {
    for (const auto& [name, value] : variables) {
      // Blanking a value as short as "1" would hit unrelated text all over; three bytes is the
      // shortest that counts.
      if (value.size() <= 2) continue;
      values.insert(value);
      // "a b/c" is listed as written, as "a%20b/c" and as "a%20b%2Fc"; the set merges equal forms.
      values.insert(encode_query_component(value));
      values.insert(encode_fully(value));
    }
  }
  return {values.begin(), values.end()};
}

std::string blank_private_values(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    // An empty text is found at every position without moving `from`, so the loop below would not
    // end.
    if (secret.empty()) continue;
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, from)) {
      out.append(text, from, at - from);
      out += private_blank;
      from = at + secret.size();
    }
    // Every match moves `from` past zero, so zero means there was none and `text` can stay as it
    // is.
    if (from == 0) continue;
    out.append(text, from);
    text = std::move(out);
  }
  return text;
}

std::string encode_query_component(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_ascii_alnum(c) || std::string_view("-._~!$'()*,;:@/?").find(static_cast<char>(c)) != std::string_view::npos) {
      // Just the '%' is copied here; its two hex digits pass as alphanumerics in the next rounds.
      // A '%' without two hex digits is escaped: "5%" gives "5%25".
      out += static_cast<char>(c);
    } else if (c == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += '%';
    } else {
      append_escape(out, c);
    }
  }
  return out;
}

void merge_script_outcome(ScriptResults& results, std::string_view phase, const model::http::Outcome& outcome,
                          const std::vector<std::string>& secrets) {
  for (const auto& test : outcome.tests) {
    model::http::TestResult blanked = test;
    blanked.name = blank_private_values(test.name, secrets);
    if (test.error) blanked.error = blank_private_values(*test.error, secrets);
    results.tests.push_back(std::move(blanked));
  }
  if (outcome.error) results.script_errors.push_back(fmt::format("{}: {}", phase, blank_private_values(*outcome.error, secrets)));
  for (const auto& line : outcome.logs) results.logs.push_back(blank_private_values(line, secrets));
  for (const auto& name : outcome.set) {
    // Names are kept once across all merged scripts, in the order first met.
    if (std::find(results.set.begin(), results.set.end(), name) == results.set.end()) results.set.push_back(name);
  }
}

}  // namespace zenip::requests
