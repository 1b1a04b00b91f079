// Mentions of agents in message texts, and code spans taken out of a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/threads/mentions.hpp"

namespace zenip::server::testing {
namespace {

using Names = std::vector<std::string>;

TEST(Mentions, FindTheNamesATextAddresses) {
  struct Case {
    std::string text;
    Names names;
    Names found;
  };
  const Names alex = {"alex"};
  const Names both = {"alex", "alex-2"};
  const std::vector<Case> cases = {
      {"@alex-2 look", both, {"alex-2"}},
      {"@alex, please", both, {"alex"}},
      {"@alexander", alex, {}},
      {"@alex_b", alex, {}},
      {"@alex.", alex, {"alex"}},
      {"(@alex)", alex, {"alex"}},
      {"a@alex", alex, {}},
      {"1@alex", alex, {}},
      {"-@alex", alex, {}},
      {"_@alex", alex, {}},
      {"@@alex", alex, {}},
      {".@alex", alex, {"alex"}},
      {"mail me at me@alex", alex, {}},
      {"@Alex", alex, {}},
      {"@alex and again @alex", alex, {"alex"}},
      {"see `@alex`", alex, {}},
      {"see ``a ` @alex``", alex, {}},
      {"see `@alex", alex, {"alex"}},
      {"```\n@alex\n```\n@alex", alex, {"alex"}},
      {"```\n@alex\n", alex, {}},
      {"> @alex", alex, {}},
      {"   > @alex", alex, {}},
      {"~~~\n```\n@alex\n~~~\n", alex, {}},
      {"~~~\n```\n~~~\n@alex", alex, {"alex"}},
      {"@bea\n@alex", {"alex", "bea"}, {"bea", "alex"}},
      {"@alex\r\n", alex, {"alex"}},
      {"ä@alex", alex, {}},
      {"@alex", {}, {}},
      {"@alex", {""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_mentions(c.text, c.names), c.found);
  }
}

TEST(Mentions, CodeSpansBecomeOneSpace) {
  struct Case {
    std::string line;
    std::string stripped;
  };
  const std::vector<Case> cases = {
      {"a `b` c", "a   c"},
      {"``x ` y`` z", "  z"},
      {"open `never closed", "open `never closed"},
      {"`a``b`", "  "},
      {"no code", "no code"},
      {"```a```", " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(strip_code_spans(c.line), c.stripped);
  }
}

}  // namespace
}  // namespace zenip::server::testing
