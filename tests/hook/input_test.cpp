// The hook's standard-input reader past its deadline: input the caller wrote out in
// time is taken however late the reader thread gets to run; a caller that keeps
// standard input open gets nothing. Each case runs in a child process of its own, whose
// standard input is the case's pipe or file, with a deadline of zero: the deadline has
// always passed before the reader thread could read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hook/input.hpp"
#include "support/scoped.hpp"

namespace zenip::hook {
namespace {

using namespace std::chrono_literals;

enum class Feed { closed_pipe, open_pipe, file };

// In the child: standard input fed as `feed` says with `text`, then what the reader
// gives on standard error ("none" or the compact JSON), then exit 0.
[[noreturn]] void read_fed_input(Feed feed, const std::string& text, const std::filesystem::path& file) {
  int input = -1;
  int writer = -1;
  if (feed == Feed::file) {
    zenip::testing::write_text(file, text);
    input = ::open(file.c_str(), O_RDONLY);
  } else {
    int ends[2];
    if (::pipe(ends) != 0) std::_Exit(2);
    input = ends[0];
    writer = ends[1];
    if (::write(writer, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
    if (feed == Feed::closed_pipe) ::close(writer);
  }
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) std::_Exit(4);
  ::close(input);
  const auto got = read_hook_input(0ms);
  std::fprintf(stderr, "%s", got ? json::to_compact(*got).c_str() : "none");
  std::fflush(stderr);
  std::_Exit(0);
}

struct InputCase {
  const char* name;
  Feed feed;
  std::string text;
  const char* gives;  // a regular expression for what the reader gave
};

class HookInputPastTheDeadline : public ::testing::TestWithParam<InputCase> {};

TEST_P(HookInputPastTheDeadline, IsTakenOnlyWhenWrittenOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zenip::testing::TempDir dir;
  const auto& c = GetParam();
  EXPECT_EXIT(read_fed_input(c.feed, c.text, dir / "input.json"), ::testing::ExitedWithCode(0), c.gives);
}

INSTANTIATE_TEST_SUITE_P(
    Hook, HookInputPastTheDeadline,
    ::testing::Values(InputCase{"closed_pipe", Feed::closed_pipe, R"({"session_id":"s1"})", R"(^\{"session_id":"s1"\}$)"},
                      InputCase{"closed_pipe_no_json", Feed::closed_pipe, "not json", "^null$"},
                      InputCase{"closed_pipe_empty", Feed::closed_pipe, "", "^null$"},
                      InputCase{"file", Feed::file, R"({"tokens":1})", R"(^\{"tokens":1\}$)"},
                      InputCase{"pipe_left_open", Feed::open_pipe, R"({"session_id":"s1"})", "^none$"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zenip::hook
