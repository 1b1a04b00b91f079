// The readers' own guards, for matches that did not come from the definition: the three
// usage errors, naming the first field missing in record order.
#include <gtest/gtest.h>

#include "cli/families.hpp"

namespace zenip::cli {
namespace {

// Builds parsed command lines by hand and passes them to the parse functions of each command
// family, comparing the text of the UsageError they throw. A record is a chain: level() makes the
// outer command, chosen() makes the subcommand hung below it, and usage_error_of() turns the throw
// into a string. Where a case gives some arguments, they are the ones read before the expected
// missing one, which is how the order of the checks is pinned.
Matches level(std::string name, std::unique_ptr<Matches> sub = nullptr) {
  Matches m;
  m.name = std::move(name);
  m.subcommand = std::move(sub);
  return m;
}

// Returns a heap record because a subcommand is held by unique_ptr. The map takes a list of
// strings for each argument name, even when there is one value.
std::unique_ptr<Matches> chosen(std::string name, std::map<std::string, std::vector<std::string>> values = {}) {
  auto m = std::make_unique<Matches>();
  m->name = std::move(name);
  m->values = std::move(values);
  return m;
}

// Returns "no error" when nothing is thrown, so a guard that stays silent shows up as a readable
// mismatch. An exception of another type is not caught here and fails the test.
template <class Read>
std::string usage_error_of(Read read) {
  try {
    read();
  } catch (const UsageError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ReadersMore, CommentGuards) {
  // Matches owns its subcommand through a unique_ptr and cannot be copied, so the closure holds it
  // by shared_ptr, which keeps the record alive until the call and lets the closure itself be
  // copied.
  auto read = [](Matches m) { return [m = std::make_shared<Matches>(std::move(m))] { parse_comment_command(*m); }; };
  EXPECT_EQ(usage_error_of(read(level("comment"))), "a subcommand is required but one was not provided");
  // Names are matched with their case: "List" is unknown, while "list" below gets as far as its
  // arguments.
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("List")))), "the subcommand 'List' wasn't recognized");
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("reply", {{"comment", {"c1"}}})))),
            "the following required argument was not provided: body");
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("add")))),
            "the following required argument was not provided: document");
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("list")))),
            "the following required argument was not provided: include_resolved");
  // With comment and body both given, author is the first one left to miss.
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("edit", {{"comment", {"c"}}, {"body", {"b"}}})))),
            "the following required argument was not provided: author");
  EXPECT_EQ(usage_error_of(read(level("comment", chosen("questions")))),
            "a subcommand is required but one was not provided");
  // chosen() takes no subcommand of its own, so the third level is attached afterwards.
  Matches questions = level("comment", chosen("questions"));
  questions.subcommand->subcommand = chosen("Close");
  EXPECT_EQ(usage_error_of(read(std::move(questions))), "the subcommand 'Close' wasn't recognized");
  Matches close = level("comment", chosen("questions"));
  close.subcommand->subcommand = chosen("close", {{"target", {"c1"}}});
  EXPECT_EQ(usage_error_of(read(std::move(close))), "the following required argument was not provided: reason");
}

TEST(ReadersMore, OtherFamiliesGuards) {
  Matches install = level("integration", chosen("install", {{"agent", {"claude"}}}));
  EXPECT_EQ(usage_error_of([&] { parse_integration_command(install); }),
            "the following required argument was not provided: dry_run");
  Matches http = level("http", chosen("send"));
  EXPECT_EQ(usage_error_of([&] { parse_http_command(http); }),
            "the following required argument was not provided: target");
  Matches queue = level("queue", chosen("leave"));
  EXPECT_EQ(usage_error_of([&] { parse_queue_command(queue); }),
            "the following required argument was not provided: name");
  Matches progress = level("progress", chosen("pipe", {{"id", {"e2e"}}}));
  EXPECT_EQ(usage_error_of([&] { parse_progress_command(progress); }),
            "the following required argument was not provided: format");
  Matches bare = level("progress");
  EXPECT_EQ(usage_error_of([&] { parse_progress_command(bare); }), "a subcommand is required but one was not provided");
  Matches watch = level("watch");
  EXPECT_EQ(usage_error_of([&] { parse_watch_args(watch); }), "the following required argument was not provided: once");
}

TEST(ReadersMore, WatchReadsOnlyItsOwnSubcommands) {
  // An unknown subcommand is no error here, unlike "List" under comment: the reader leaves command
  // empty.
  Matches m = level("watch", chosen("other"));
  // A flag is stored as text too, and it must be present even when false, or the guard for once
  // tested above would throw.
  m.values["once"] = {"false"};
  WatchArgs args = parse_watch_args(m);
  EXPECT_FALSE(args.command.has_value());
  EXPECT_FALSE(args.add.once);
}

}  // namespace
}  // namespace zenip::cli
