// Full Unicode letter case: a letter may become several, both ways.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/unicode_case.hpp"

namespace zenip::text {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(UnicodeCase, LowerCasesEveryLetterFully) {
  const Cases cases = {
      {"Status", "status"},
      {"\xC3\x84RGER", "\xC3\xA4rger"},              // ÄRGER
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},       // İstanbul: "i" and a combining dot
      {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},  // ΣΟΦ
      {"\xE1\xBA\x9E", "\xC3\x9F"},                  // capital sharp s
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // an invalid byte
      {"", ""},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(unicode_lower(text), lower) << text;
}

TEST(UnicodeCase, UpperCasesTheFirstLetterFully) {
  const Cases cases = {
      {"low", "Low"},
      {"\xC3\xA9mile", "\xC3\x89mile"},              // émile
      {"\xC3\x9F" "e", "SSe"},                       // ße
      {"\xEF\xAC\x81le", "FIle"},                    // the ligature fi
      {"\xC5\x89" "a", "\xCA\xBCNa"},                // ŉa
      {"Max", "Max"},
      {"1st", "1st"},
      {"\xFF" "abc", "\xFF" "abc"},                  // no whole character first
      {"", ""},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(unicode_upper_first(text), upper) << text;
}

}  // namespace
}  // namespace zenip::text
