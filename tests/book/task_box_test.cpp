// Ticking task boxes by line: only the character between the brackets changes.
#include <gtest/gtest.h>

#include "book/task_box.hpp"
#include "core/text.hpp"

namespace zenip::book::testing {
namespace {

// One call and its result. Lines count from 1, and a nullopt means the line holds no task box that
// can be set.
struct TaskRow {
  std::string source;
  std::uint32_t line;
  bool done;
  std::optional<std::string> expected;
};

TEST(TaskBox, TicksOneBox) {
  const std::vector<TaskRow> rows = {
      {"- [ ] Abnahme\n", 1, true, "- [x] Abnahme\n"},
      {"- [X] Abnahme\n", 1, false, "- [ ] Abnahme\n"},
      {"- [X] Abnahme\n", 1, true, "- [x] Abnahme\n"},
      {"- [x] done\n", 1, true, "- [x] done\n"},
      {"2. [ ] Das Token-Modul bauen", 1, true, "2. [x] Das Token-Modul bauen"},
      {"10) [ ] item", 1, true, "10) [x] item"},
      {"* [ ] a\n+ [ ] b\n", 2, true, "* [ ] a\n+ [x] b\n"},
      {"- [ ] parent\n\t\t- [ ] child\n", 2, true, "- [ ] parent\n\t\t- [x] child\n"},
      {"- [ ]", 1, true, "- [x]"},
      {"-\t [ ] tab and space", 1, true, "-\t [x] tab and space"},
      {"# Plan\r\n\r\n- [ ] a\r\n- [ ] b <!-- id -->\r\n", 4, true, "# Plan\r\n\r\n- [ ] a\r\n- [x] b <!-- id -->\r\n"},
      {"- [ ] first line\n  continues\n", 1, true, "- [x] first line\n  continues\n"},
      {"-[ ] no blank", 1, true, std::nullopt},
      {"- [] empty box", 1, true, std::nullopt},
      {"- [o] other mark", 1, true, std::nullopt},
      {"just a paragraph", 1, true, std::nullopt},
      {"> - [ ] quoted", 1, true, std::nullopt},
      {"1234567890. [ ] ten digits", 1, true, std::nullopt},
      {"123456789. [ ] nine digits", 1, true, "123456789. [x] nine digits"},
      {"12 [ ] no dot", 1, true, std::nullopt},
      {"- [ ] a\n", 0, true, std::nullopt},
      {"- [ ] a\n", 3, true, std::nullopt},
      {"- [ ] a", 2, true, std::nullopt},
      {"- [ ", 1, true, std::nullopt},
  };
  // The source is printed quoted and escaped, so that tabs and "\r\n" can be told apart in a
  // failure.
  for (const auto& row : rows)
    EXPECT_EQ(set_task_state(row.source, row.line, row.done), row.expected) << text::debug_quoted(row.source);
}

}  // namespace
}  // namespace zenip::book::testing
