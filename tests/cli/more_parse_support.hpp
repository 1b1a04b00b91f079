#pragma once
// Parsing whole command lines in tests: the record a line yields, or the usage error it ends with.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/cli.hpp"

namespace zenip::cli::testing {

inline ParseOutcome parse_words(std::vector<std::string> words) {
  words.insert(words.begin(), "zenip");
  return parse_command_line(words);
}

// The alternative `Inner` of the family record `Family` that `words` parse into.
template <class Family, class Inner = Family>
Inner parse_into(const std::vector<std::string>& words) {
  ParseOutcome outcome = parse_words(words);
  if (!outcome.cli || !outcome.cli->command) {
    ADD_FAILURE() << "refused: " << outcome.text;
    return Inner{};
  }
  const auto* family = std::get_if<Family>(&*outcome.cli->command);
  if (family == nullptr) {
    ADD_FAILURE() << "another command: " << command_name(*outcome.cli->command);
    return Inner{};
  }
  if constexpr (std::is_same_v<Family, Inner>) {
    return *family;
  } else {
    const auto* inner = std::get_if<Inner>(family);
    if (inner == nullptr) {
      ADD_FAILURE() << "another subcommand, index " << family->index();
      return Inner{};
    }
    return *inner;
  }
}

struct Refusal {
  std::vector<std::string> words;
  std::string fragment;  // a part of the message; the usage error always names the command
};

// Every line is a usage error: exit status 2, on standard error, holding the fragment.
inline void expect_refusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    std::string line;
    for (const std::string& w : r.words) line += " " + w;
    ParseOutcome outcome = parse_words(r.words);
    EXPECT_FALSE(outcome.cli.has_value()) << "accepted:" << line;
    EXPECT_EQ(outcome.exit_code, 2) << line;
    EXPECT_TRUE(outcome.to_stderr) << line;
    EXPECT_NE(outcome.text.find(r.fragment), std::string::npos)
        << line << "\n  wanted: " << r.fragment << "\n  got: " << outcome.text;
  }
}

// Lines that parse, whatever they yield.
inline void expect_accepted(const std::vector<std::vector<std::string>>& lines) {
  for (const auto& words : lines) {
    ParseOutcome outcome = parse_words(words);
    std::string line;
    for (const std::string& w : words) line += " " + w;
    EXPECT_TRUE(outcome.cli.has_value()) << line << "\n" << outcome.text;
  }
}

}  // namespace zenip::cli::testing
