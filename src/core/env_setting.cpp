/*
 * Reads whole numbers out of environment variables: env_number takes the text from env_text and
 * hands it to parse_setting_number, so an unset variable and a malformed one both end as nullopt.
 */
#include "core/env_setting.hpp"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace zenip {

std::optional<std::int64_t> parse_setting_number(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // from_chars takes a "-" but no "+": read from the digits' sign on.
  const char* first = text.front() == '+' ? text.data() + 1 : text.data();
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
  // A value past the 64-bit range, such as 9223372036854775808, passes the digit check and is
  // refused here by the error from from_chars.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<std::string_view> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::int64_t> env_number(const char* name) {
  auto text = env_text(name);
  return text ? parse_setting_number(*text) : std::nullopt;
}

}  // namespace zenip
