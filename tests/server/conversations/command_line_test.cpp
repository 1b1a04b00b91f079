// The real `zenip` command line against a real server: the comment commands and
// `export` send their requests, print the answers (warnings on standard error) and
// write the review notes byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "cli/arms.hpp"
#include "core/process.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Runs one zenip command against the home's server: its exit code and its output.
std::pair<int, std::string> run_zenip(const stdfs::path& home, std::vector<std::string> args) {
  // The log is read only after `wait_exit` returns, so the text holds what the command had written
  // by its end. The tests below look for answers and for refusals in this one string, so it cannot
  // tell which stream a line came from; a test that needs the streams apart has to run the command
  // another way.
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}}, std::move(args));
  int code = command.wait_exit();
  return {code, command.log()};
}

// An empty `part` is found in every text, so a check made with one proves nothing.
bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Changes `text` in place. The search goes on behind the text just put in, so a `to` that itself
// contains `from` is not replaced again. `from` must not be empty: an empty string is found at
// every position and the loop would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The command names a block by page and key, `index#welcome/1`. Both sides of the effect are
// checked: the message's body in the answer, and the id marker written into the page file.
TEST(CommentCommandLine, AnEmbedShowsTheBlockBelowTheMessage) {
  ConversationServer server("conversations/book");
  auto [added, out] = run_zenip(server.home(), {"comment", "add", "d1", "Look", "--embed", "index#welcome/1"});
  ASSERT_EQ(added, 0) << out;
  // In this raw string `\n` is a backslash and an `n`, as the printed JSON escapes a line break.
  // The key `welcome/1` has become the id `welcome-1`, and a blank line parts the message from the
  // block.
  EXPECT_TRUE(holds(out, R"("body": "Look\n\n```embed\nsrc: index.md#welcome-1\n```")")) << out;
  // This time `\n` is a real line break, since the page file itself is read: the marker must stand
  // on the line directly above its block.
  EXPECT_TRUE(holds(read_text(server.book() / "index.md"), "<!-- zenip: id welcome-1 -->\nThe first words")) << out;
  auto [missing, missing_out] = run_zenip(server.home(), {"comment", "add", "d1", "Look", "--embed", "index#nothing"});
  // Only a nonzero exit is asked for, so the exact code may change without breaking the test; the
  // wording of the message may not.
  EXPECT_NE(missing, 0);
  EXPECT_TRUE(holds(missing_out, "`index` has no block, key or heading `nothing`, `zenip page show d1 index` lists them"))
      << missing_out;
}

// A message whose link leads nowhere is sent all the same; the command says so on
// standard error, one line per link, and standard output holds the answer alone.
TEST(CommentCommandLine, BrokenLinksOfAMessageAreWarnedOfOnStandardError) {
  using namespace std::chrono_literals;
  ConversationServer server("conversations/book");
  // `run_zenip` gives back a single text, so the command goes through `process::run` instead,
  // which keeps standard output and standard error apart. `ZENIP_HOME` has to be set by hand to
  // lead the command to this test's server.
  auto run = [&](std::vector<std::string> args) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env = {{"ZENIP_HOME", server.home().string()}, {"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}};
    command.timeout = 60s;
    return process::run(command);
  };
  // The common beginning of each warning, up to the link's own text; counting it counts the
  // warnings.
  const std::string warning = "warning: the link `";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::size_t warnings;
  };
  // The order matters: the first case creates the thread `c1` that the two replies answer. The
  // counts follow the links in each text: `gone.md` and `lost.md` make 2, `gone.md` alone 1, plain
  // text 0.
  const std::vector<Case> cases = {
      {"add", {"comment", "add", "d1", "See [this](gone.md) and [that](lost.md)"}, 2},
      {"reply", {"comment", "reply", "c1", "Still [this](gone.md)"}, 1},
      {"reply without a link", {"comment", "reply", "c1", "No link here"}, 0},
  };
  for (const Case& c : cases) {
    process::Result result = run(c.args);
    // A broken link must not make the command fail. The assertion ends the whole test, since the
    // later cases need the thread of the first.
    ASSERT_TRUE(result.success()) << c.name << ": " << result.stderr_text;
    std::size_t lines = 0;
    // Each search starts one character behind the last match, so every warning is counted once and
    // the loop ends when none is left.
    for (std::size_t at = result.stderr_text.find(warning); at != std::string::npos;
         at = result.stderr_text.find(warning, at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.warnings) << c.name << ": " << result.stderr_text;
    // Both cases that warn contain `gone.md`, so one expected line serves for both. Its closing
    // line break is part of the check.
    if (c.warnings > 0) {
      EXPECT_TRUE(holds(result.stderr_text, "warning: the link `gone.md` leads nowhere: there is no page `gone.md` in "
                                            "the book. Links in messages count from the book's folder.\n"))
          << result.stderr_text;
    }
    // Scripts read the answer from standard output, so it must parse as JSON as a whole; one
    // warning line mixed in would break that.
    EXPECT_FALSE(holds(result.stdout_text, "warning:")) << c.name;
    EXPECT_NO_THROW(json::parse(result.stdout_text)) << c.name << ": " << result.stdout_text;
  }
}

// One conversation built up step by step. The steps rely on the ids handed out before them: the
// first comment is `c1`, the second `c2`, the first reply `r1`. Putting a new comment or reply in
// between shifts these ids and changes the exported notes at the end.
TEST(CommentCommandLine, AConversationFromTheCommandLineToTheReviewNotes) {
  ConversationServer server("conversations/book");
  const stdfs::path home = server.home();
  // Must be switched on before the reply below, whose answer is expected to carry the permission
  // to resolve.
  server.call("session.auto_resolve", params({{"target", "work"}, {"on", true}}));

  // `--author user` makes this the human's message. The refused edit further down depends on it,
  // and so does the list by page, which finds `c1` through `--page index`.
  auto [added, added_out] = run_zenip(home, {"comment", "add", "d1", "Is the first line right?", "--page", "index",
                                             "--block", "welcome/1", "--quote", "first words", "--author", "user"});
  ASSERT_EQ(added, 0) << added_out;
  EXPECT_TRUE(holds(added_out, "\"id\": \"c1\"")) << added_out;
  EXPECT_TRUE(holds(added_out, "/d/d1/c/c1\"")) << added_out;
  EXPECT_TRUE(holds(added_out, "\"quote\": \"first words\"")) << added_out;

  // A comment on the whole book, with no page. No author is given, and it may carry a suggestion,
  // which only an agent's message can. The line breaks in the expected text are real ones, so the
  // indentation of the printed JSON is checked too.
  auto [note, note_out] = run_zenip(home, {"comment", "add", "d1", "A note on the whole book", "--suggest", "yes"});
  ASSERT_EQ(note, 0) << note_out;
  EXPECT_TRUE(holds(note_out, "\"suggestions\": [\n    \"yes\"\n  ]")) << note_out;

  // The file has to exist before the reply that attaches it.
  write_text(server.dir() / "log.txt", "the log\n");
  auto [replied, replied_out] =
      run_zenip(home, {"comment", "reply", "c1", "Yes, it reads well", "--attach", (server.dir() / "log.txt").string()});
  ASSERT_EQ(replied, 0) << replied_out;
  EXPECT_TRUE(holds(replied_out, "\"id\": \"r1\"")) << replied_out;
  EXPECT_TRUE(holds(replied_out, "The human allows you to resolve this thread once its task is done. If your answer "
                                 "completes what they asked, run `zenip comment resolve c1`."))
      << replied_out;
  // The same thread and the same setting as in the reply before, but a message sent with
  // `--working` says the task is still going on, so the answer must not bring up resolving.
  auto [working, working_out] = run_zenip(home, {"comment", "reply", "c1", "On it", "--working"});
  ASSERT_EQ(working, 0) << working_out;
  EXPECT_FALSE(holds(working_out, "The human allows you")) << working_out;

  // A title with blanks around and inside it is accepted. Only the exit codes of these two steps
  // are looked at here; resolving `c2` is what the two lists below build on.
  EXPECT_EQ(run_zenip(home, {"comment", "title", "c2", "  A   note "}).first, 0);
  EXPECT_EQ(run_zenip(home, {"comment", "resolve", "c2"}).first, 0);
  // Without `--author` the command does not speak for the human, and `c1` is the human's message,
  // so the edit is refused.
  auto [refused, refused_out] = run_zenip(home, {"comment", "edit", "c1", "Changed"});
  EXPECT_NE(refused, 0);
  EXPECT_TRUE(holds(refused_out, "only its author changes a message; this one is by the human")) << refused_out;

  // `c2` is resolved by now, and a plain list leaves resolved threads out.
  auto [listed, listed_out] = run_zenip(home, {"comment", "list"});
  ASSERT_EQ(listed, 0) << listed_out;
  EXPECT_TRUE(holds(listed_out, "\"id\": \"c1\"") && !holds(listed_out, "\"id\": \"c2\"")) << listed_out;
  // Resolved threads are let in here, yet `c2` is still missing: it was written on the whole book,
  // and `--page index` keeps only threads of that page.
  auto [all, all_out] = run_zenip(home, {"comment", "list", "--include-resolved", "--page", "index"});
  ASSERT_EQ(all, 0) << all_out;
  EXPECT_TRUE(holds(all_out, "\"id\": \"c1\"") && !holds(all_out, "\"id\": \"c2\"")) << all_out;

  const stdfs::path notes = server.dir() / "notes.md";
  auto [exported, exported_out] = run_zenip(home, {"export", "--out", notes.string(), "--include-resolved"});
  ASSERT_EQ(exported, 0) << exported_out;
  // With `--include-resolved` both threads are counted, the open `c1` and the resolved `c2`.
  EXPECT_TRUE(holds(exported_out, "\"threads\": 2")) << exported_out;
  std::string markdown = read_text(notes);
  // The paths of the book and of the attachments depend on where the test runs. They are swapped
  // for placeholders so that the notes can be compared with a fixed file.
  replace_all(markdown, server.book().string(), "{book}");
  replace_all(markdown, (home / "attachments").string(), "{attachments}");
  // The whole text is compared, so a change to the format of the notes, or to any message written
  // above, needs the same change in `export.md`.
  EXPECT_EQ(markdown, read_text(stdfs::path(ZENIP_FIXTURES_DIR) / "conversations" / "export.md"));

  // Without `--out` the notes themselves are the output. `starts_with` makes sure that nothing is
  // printed ahead of the heading.
  auto [printed, printed_out] = run_zenip(home, {"export", "d1"});
  ASSERT_EQ(printed, 0) << printed_out;
  EXPECT_TRUE(printed_out.starts_with("# Review notes: Book")) << printed_out;
}

// Runs without a server: the functions that turn a parsed command into a request are called
// directly. The parameters are compared as compact text, so the order of the keys counts, and so
// do keys that are sent as `null` or as an empty list instead of being left out.
TEST(CommentCommandLine, RequestsCarryTheirKeysInOrder) {
  struct Case {
    cli::CommentCommand command;
    const char* method;
    const char* params;
  };
  // Two things are easy to miss here. The flag in `Favorite` takes the mark away, so `true` is
  // sent as `"favorite":false`. And `Resolve`, `Reopen` and `Title` send the thread's id as
  // `target`, while the others call it `comment`.
  const std::vector<Case> cases = {
      {cli::comment::List{}, "comment.list",
       R"({"session":null,"document":null,"page":null,"include_resolved":false,"for":null})"},
      {cli::comment::Favorite{"c3", true}, "comment.favorite", R"({"comment":"c3","favorite":false})"},
      {cli::comment::Favorite{"c3", false}, "comment.favorite", R"({"comment":"c3","favorite":true})"},
      {cli::comment::Context{"c3", {}, {}}, "comment.context", R"({"comment":"c3","add":[],"remove":[]})"},
      {cli::comment::Resolve{"c3", std::nullopt}, "comment.resolve", R"({"target":"c3","at":null})"},
      {cli::comment::Reopen{"c3", "r2"}, "comment.reopen", R"({"target":"c3","at":"r2"})"},
      {cli::comment::Edit{"c3", "new", std::nullopt, cli::Author::User}, "comment.edit",
       R"({"comment":"c3","reply":null,"body":"new","author":"user"})"},
      {cli::comment::Title{"c3", "A title"}, "comment.title", R"({"target":"c3","title":"A title"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(cli::arms::comment_method(c.command), c.method);
    EXPECT_EQ(json::to_compact(cli::arms::comment_params(c.command)), c.params);
  }
  // A page and a message text together, with no block named: this must be refused while the
  // request is being built, before anything is sent.
  cli::comment::questions::Close both{"c3", "r1", "index", std::nullopt, "done"};
  // The returned parameters are dropped on purpose, as only the exception matters. `ADD_FAILURE`
  // is reached only when none was thrown.
  try {
    cli::arms::comment_params(cli::comment::QuestionsCommand{both});
    ADD_FAILURE() << "a page with a message was sent";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "a page holds no messages; name the block with --block");
  }
}

// `annotate_reply_answer` changes the server's answer in place before it is printed. Three answers
// made by hand show when it adds `delivered` and `warning`, and how it extends `hint`.
TEST(CommentCommandLine, AReplyHeldBackIsAnnotated) {
  cli::comment::Reply reply;
  reply.comment = "c4";
  // The notice names `r2`, which is the newest reply in the list, so it is the message just sent
  // that was held back.
  json::value answer = json::parse(
      R"({"status":"open","auto_resolve":false,"replies":[{"id":"r1"},{"id":"r2"}],)"
      R"("notices":[{"kind":"withheld","agent":"codex","message":"r2","at":"2026-12-17T09:00:00Z"}]})");
  cli::arms::annotate_reply_answer(answer, reply);
  EXPECT_FALSE(answer.at("delivered").as_bool());
  EXPECT_EQ(text_at(answer, "warning"),
            "not delivered: agents went back and forth, waiting for the human. Write to no other agent in this thread "
            "until the human does.");
  // The notice is about `r2` again, but the newest reply is now `r3`. An older message held back
  // says nothing about this one, so `delivered` must not appear. The answer also lacks `status`
  // and `auto_resolve`, which must cause no failure.
  json::value earlier = json::parse(R"({"replies":[{"id":"r3"}],"notices":[{"kind":"withheld","message":"r2"}]})");
  cli::arms::annotate_reply_answer(earlier, reply);
  EXPECT_FALSE(earlier.as_object().contains("delivered"));
  // A hint that is already there is kept, and the permission to resolve follows it after a blank.
  // This answer has neither `replies` nor `notices`.
  json::value hinted = json::parse(R"({"status":"open","auto_resolve":true,"hint":"Before."})");
  cli::arms::annotate_reply_answer(hinted, reply);
  EXPECT_TRUE(text_at(hinted, "hint").starts_with("Before. The human allows you")) << hinted;
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Different sets of options each end up as one anchor of the message. Combinations that make no
// place are refused by the command with a message that names the option.
TEST(CommentCommandLine, AnchorOptionsBecomeOnePlace) {
  ConversationServer server("conversations/book");
  const stdfs::path home = server.home();
  write_text(server.dir() / "main.rs", "fn main() {\n    run();\n}\n");
  auto [file, file_out] = run_zenip(home, {"comment", "add", "d1", "These lines [1]", "--file",
                                           (server.dir() / "main.rs").string(), "--lines", "1-2"});
  ASSERT_EQ(file, 0) << file_out;
  EXPECT_TRUE(holds(file_out, "\"type\": \"source\"")) << file_out;
  EXPECT_TRUE(holds(file_out, "\"start_line\": 1")) << file_out;
  EXPECT_TRUE(holds(file_out, "main.rs\"")) << file_out;

  auto [edge, edge_out] = run_zenip(home, {"comment", "add", "d1", "This arrow [1]", "--page", "index", "--diagram",
                                           "mermaid-1", "--edge", "A..B#2"});
  ASSERT_EQ(edge, 0) << edge_out;
  // `#2` in `A..B#2` means the second edge from A to B, counted from 1. The stored `index` counts
  // from 0, so it is 1.
  EXPECT_TRUE(holds(edge_out, "\"type\": \"edge\",\n        \"from\": \"A\",\n        \"to\": \"B\",\n        \"index\": 1"))
      << edge_out;

  // A quote alone does not say which text it was taken from, so it needs a block, a message or a
  // range of lines beside it.
  auto [quote, quote_out] = run_zenip(home, {"comment", "add", "d1", "x", "--quote", "words"});
  EXPECT_NE(quote, 0);
  EXPECT_TRUE(holds(quote_out, "--quote goes with --block or --message, or with --file and --lines")) << quote_out;
  // Without the two dots there is no telling where one end of the edge stops and the other begins.
  auto [bad_edge, bad_edge_out] = run_zenip(home, {"comment", "add", "d1", "x", "--edge", "AB"});
  EXPECT_NE(bad_edge, 0);
  EXPECT_TRUE(holds(bad_edge_out, "--edge expects `From..To`, got `AB`")) << bad_edge_out;
  EXPECT_EQ(server.call("comment.list", params({})).as_array().size(), 2u);  // the refused ones sent nothing

  // A reply with no place must not get an empty `refs` list: the key is absent altogether. `c1` is
  // the thread on `main.rs` from the start of this test.
  auto [plain, plain_out] = run_zenip(home, {"comment", "reply", "c1", "No place"});
  ASSERT_EQ(plain, 0) << plain_out;
  json::value thread = server.call("comment.list", params({})).at(0);
  EXPECT_FALSE(thread.at("replies").at(0).as_object().contains("refs")) << thread;
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// The command waits in a process of its own while the test writes the comment, and it must end by
// itself once the comment is there.
TEST(CommentCommandLine, ZenipWaitReturnsWhenTheHumanComments) {
  ConversationServer server("conversations/book");
  // The cursor is taken before the waiting command starts. The comment may then come before or
  // after the command has reached the server: it lies behind `since` in both cases and is found.
  const std::string since = std::to_string(server.call("status", nullptr).at("cursor").to_number<std::uint64_t>());
  // The constructor does not wait for the command to end, so the test goes on while it runs.
  // `--timeout 60000` bounds the wait if the event never comes.
  ServerProcess wait(server.home(), {{"ZENIP_NO_BROWSER", "1"}},
                     {"wait", "--session", "work", "--since", since, "--kind", "comment_added", "--timeout", "60000"});
  json::value added = server.rpc(json::object{
      {"method", "comment.add"},
      {"params", params({{"document", "d1"}, {"body", "Over to you"}, {"author", "user"}, {"page", "index"}})}});
  ASSERT_TRUE(added.as_object().contains("result")) << added;
  // Blocks until the waiting command has ended; only then is its log complete enough to look for
  // the event and the comment's text.
  ASSERT_EQ(wait.wait_exit(), 0) << wait.log();
  EXPECT_TRUE(holds(wait.log(), "\"kind\": \"comment_added\"")) << wait.log();
  EXPECT_TRUE(holds(wait.log(), "\"body\": \"Over to you\"")) << wait.log();
}

}  // namespace
}  // namespace zenip::testing
