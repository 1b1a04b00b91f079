// The real `zenip` command line and the methods behind the live parts of a book against
// a real server: `working` reports and clears, `view show` prints a page's views,
// `page link` and `page unlink` take outside files in and out, a linked page's file is
// revealed, and the resources' text is read and written over the socket and /api/rpc.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/process.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// Case and spacing have to match exactly. A failed check prints only true or false, so the callers
// stream the searched text beside it.
bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Googletest builds a new fixture object for each test, so each has its own server_. The tests
// name the document d1 without opening it, so it has to be there as soon as server_ is built.
class LiveCommands : public ::testing::Test {
 protected:
  // Runs the command line to its end and hands back the exit code and both outputs. Each argument
  // is its own argv entry, so "Rebuilding chapter 4" stays one argument and needs no shell
  // quoting.
  process::Result zenip(std::vector<std::string> args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    // The command and server_ have to share one home folder: the tests look through server_ for
    // what the command did.
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.env["HERDR_ENV"] = std::nullopt;
    command.cwd = server_.dir().path();
    // A command that hangs fails its own test after a minute and does not stall the whole run.
    command.timeout = 60s;
    return process::run(command);
  }
  // The working test names no session on its command line, yet its report has to turn up under
  // this target.
  json::value session() { return server_.call("session.get", params({{"target", "work"}})); }

  // With the variable set, revealing or opening a file leaves a line in desktop.log in the home
  // folder, which the tests read back.
  ConversationServer server_{"documents/book", {{"ZENIP_NO_DESKTOP", "1"}}};
};

// The command has exited by the time the session is read, so the report has to live on in the
// server and not in the process that made it.
TEST_F(LiveCommands, WorkingReportsWhatTheAgentDoesAndDoneClearsIt) {
  auto said = zenip({"working", "d1", "Rebuilding chapter 4", "--page", "index"});
  ASSERT_EQ(said.exit_code, 0) << said.stderr_text;
  const json::value reported = session();
  const auto& activities = reported.at("activities").as_array();
  ASSERT_EQ(activities.size(), 1u) << json::to_compact(reported);
  EXPECT_EQ(activities[0].at("note").as_string(), "Rebuilding chapter 4");
  EXPECT_EQ(activities[0].at("document_id").as_string(), "d1");
  EXPECT_EQ(activities[0].at("page").as_string(), "index");

  // Names neither document nor page, and still has to empty the session's list.
  auto done = zenip({"working", "--done"});
  ASSERT_EQ(done.exit_code, 0) << done.stderr_text;
  const json::value cleared = session();
  // A cleared session may leave the key out or give an empty array. if_contains answers null for a
  // missing key, where at would throw.
  const auto* left = cleared.as_object().if_contains("activities");
  EXPECT_TRUE(left == nullptr || left->as_array().empty()) << json::to_compact(cleared);
}

TEST_F(LiveCommands, ViewShowPrintsTheViewsOfAPage) {
  stdfs::create_directories(server_.book() / "tasks");
  write_text(server_.book() / "tasks" / "a.md", "---\nstatus: open\n---\n# Task A\n");
  write_text(server_.book() / "tasks" / "b.md", "---\nstatus: done\n---\n# Task B\n");
  // Two fences: a view without an id, and a js block that the comment above it gives the id
  // status. The id therefore names a block that exists but is no view, which the --block case
  // below needs.
  write_text(server_.book() / "board.md",
             "# Board\n\n```view\nfrom: folder tasks\ngroup: status\n```\n\n<!-- zenip: id status -->\n```js\nx\n```\n");
  // Without --block the page's view is found by itself. The two tasks differ in status, so both
  // groups have to be printed for both titles to show.
  auto shown = zenip({"view", "show", "d1", "board"});
  ASSERT_EQ(shown.exit_code, 0) << shown.stderr_text;
  EXPECT_TRUE(holds(shown.stdout_text, "Task A")) << shown.stdout_text;
  EXPECT_TRUE(holds(shown.stdout_text, "Task B")) << shown.stdout_text;

  auto not_a_view = zenip({"view", "show", "d1", "board", "--block", "status"});
  EXPECT_NE(not_a_view.exit_code, 0);
  EXPECT_TRUE(holds(not_a_view.stderr_text, "the page has no view block `status`")) << not_a_view.stderr_text;
  // Relies on the fixture's index page having no view; adding one there breaks this check.
  auto none = zenip({"view", "show", "d1", "index"});
  EXPECT_TRUE(holds(none.stderr_text, "the page has no view block")) << none.stderr_text;
}

TEST_F(LiveCommands, TaskCheckTicksItemsAndPrintsNoTallies) {
  // A task is named by its heading and its place under it, counted from 1: under "## A", a/1 is
  // "one", a/2 is "two" and a/3 is "three".
  write_text(server_.book() / "plan.md", "# Plan\n\n## A\n\n- [ ] one\n- [ ] two\n- [ ] three\n");
  auto listed = zenip({"task", "list", "d1", "plan"});
  ASSERT_EQ(listed.exit_code, 0) << listed.stderr_text;
  EXPECT_TRUE(holds(listed.stdout_text, "\"page\": \"plan\"")) << listed.stdout_text;
  EXPECT_TRUE(holds(listed.stdout_text, "a/2")) << listed.stdout_text;

  auto checked = zenip({"task", "check", "d1", "plan", "a/1", "a/2"});
  ASSERT_EQ(checked.exit_code, 0) << checked.stderr_text;
  // The whole file is compared, so the check also holds that "three" stays open and that no other
  // byte of the page changes.
  EXPECT_EQ(read_text(server_.book() / "plan.md"), "# Plan\n\n## A\n\n- [x] one\n- [x] two\n- [ ] three\n");
  // The answer carries the new hash but neither of the two tally keys, whose names are matched
  // with their quotes.
  EXPECT_FALSE(holds(checked.stdout_text, "\"progress\"")) << checked.stdout_text;
  EXPECT_FALSE(holds(checked.stdout_text, "\"checklists\"")) << checked.stdout_text;
  EXPECT_TRUE(holds(checked.stdout_text, "\"hash\"")) << checked.stdout_text;

  // Only a/2 is opened again; a/1 keeps the tick from the call before.
  auto unchecked = zenip({"task", "uncheck", "d1", "plan", "a/2"});
  ASSERT_EQ(unchecked.exit_code, 0) << unchecked.stderr_text;
  EXPECT_EQ(read_text(server_.book() / "plan.md"), "# Plan\n\n## A\n\n- [x] one\n- [ ] two\n- [ ] three\n");
  // Without a page the command lists the tasks of the whole book, and plan has to be among its
  // pages.
  auto book = zenip({"task", "list", "d1"});
  EXPECT_TRUE(holds(book.stdout_text, "\"page\": \"plan\"")) << book.stdout_text;
}

TEST_F(LiveCommands, PageLinkTakesARelativePathFromTheCallersFolder) {
  stdfs::create_directories(server_.dir() / "elsewhere");
  const stdfs::path notes = server_.dir() / "elsewhere" / "notes.md";
  write_text(notes, "# Notes\n");
  // The page takes its id, notes, from the file's name and not from the title given here.
  auto linked = zenip({"page", "link", "d1", "elsewhere/notes.md", "--title", "Their notes"});
  ASSERT_EQ(linked.exit_code, 0) << linked.stderr_text;
  EXPECT_TRUE(holds(linked.stdout_text, "\"page\": \"notes\"")) << linked.stdout_text;
  // The path is told relative to the book's folder: book and elsewhere lie side by side, so it
  // climbs one level first.
  EXPECT_TRUE(holds(linked.stdout_text, "\"path\": \"../elsewhere/notes.md\"")) << linked.stdout_text;
  // Linking the same file twice is no error and is answered with a mark that the link was there
  // already.
  auto again = zenip({"page", "link", "d1", "elsewhere/notes.md"});
  EXPECT_TRUE(holds(again.stdout_text, "\"already\": true")) << again.stdout_text;
  auto inside = zenip({"page", "link", "d1", "book/index.md"});
  EXPECT_TRUE(holds(inside.stderr_text, "lies in the book already, it is a page of it")) << inside.stderr_text;

  // The server refuses a relative path: its own folder is not the caller's.
  auto refused = server_.error("page.link", params({{"document", "d1"}, {"path", "elsewhere/notes.md"}}));
  // The same text that the command line accepted above is refused here, because it reaches the
  // server unresolved.
  EXPECT_EQ(refused.at("message").as_string(),
            "elsewhere/notes.md is relative. The server needs an absolute path; the zenip CLI resolves relative "
            "paths against the directory it runs in");

  // Revealing writes the desktop log while the desktop is off.
  auto revealed = server_.call("page.reveal", params({{"document", "d1"}, {"page", "notes"}}));
  // The file outside the book is what gets revealed, not a path inside the book.
  EXPECT_EQ(revealed.at("file").as_string(), notes.string());
  // The exact compare also holds that nothing before this call wrote to the log.
  EXPECT_EQ(read_text(server_.home() / "desktop.log"), "reveal " + notes.string() + "\n");

  // Takes the outside file's path, resolved from the caller's folder as for linking, and not the
  // page id.
  auto unlinked = zenip({"page", "unlink", "d1", "elsewhere/notes.md"});
  ASSERT_EQ(unlinked.exit_code, 0) << unlinked.stderr_text;
  EXPECT_TRUE(holds(unlinked.stdout_text, "\"archived\": \"archive/")) << unlinked.stdout_text;
  // Unlinking moves the book's own entry under archive/ and leaves the outside file where it was.
  EXPECT_FALSE(stdfs::exists(server_.book() / "notes.md"));
  EXPECT_TRUE(stdfs::exists(notes));
}

TEST_F(LiveCommands, MessageBlocksFillTheLiveBlocksOfAMessage) {
  // Gives the index page the Welcome heading that the embed's index.md#welcome points to.
  write_text(server_.book() / "index.md", "# Welcome\n\nThe start of the fixture book.\n");
  // Fences are numbered from 0 through the whole message: js 0, SETUP 1, embed 2, questions 3,
  // view 4. Only SETUP, embed and view come back, but js and questions still use up their numbers,
  // so the view answers with index 4.
  const std::string body =
      "Look:\n\n```js\nx\n```\n\n```SETUP\nstep: agents\n```\n\n```embed\nsrc: index.md#welcome\n```\n\n"
      "```questions\n- q\n```\n\n```view\nfrom: folder docs\n```\n";
  const json::value added = server_.call("comment.add", params({{"document", "d1"}, {"body", json::value(body)}, {"author", "user"}}));
  // A thread's first message has the thread's own id, so this one id serves as both comment and
  // message below.
  const std::string thread(added.at("id").as_string());
  const json::value blocks = server_.call("message.blocks", params({{"comment", json::value(thread)}, {"message", json::value(thread)}}));
  ASSERT_EQ(blocks.as_array().size(), 3u) << json::to_compact(blocks);
  const auto& setup = blocks.at(0);
  EXPECT_EQ(setup.at("index").to_number<int>(), 1);
  // The word is matched in any letter case, as the data below shows, but is handed back as typed.
  EXPECT_EQ(setup.at("lang").as_string(), "SETUP");
  EXPECT_EQ(json::to_compact(setup.at("plugin").at("data")), R"({"step":"agents","acts":false})");
  const auto& embed = blocks.at(1).at("plugin").at("data");
  EXPECT_EQ(embed.at("page").as_string(), "index");
  // The embed names its page, yet the answer carries no nested content for it.
  EXPECT_FALSE(embed.as_object().contains("nested")) << "a message's embed is expanded";
  EXPECT_EQ(blocks.at(2).at("index").to_number<int>(), 4);
  EXPECT_EQ(blocks.at(2).at("plugin").at("plugin").as_string(), "view");

  EXPECT_EQ(server_.error("message.blocks", params({{"comment", "c99"}, {"message", "c99"}})).at("message").as_string(),
            "unknown comment `c99`");
  // The thread exists here, so the refusal is about the message and names the thread it was looked
  // for in.
  EXPECT_EQ(server_.error("message.blocks", params({{"comment", json::value(thread)}, {"message", "r9"}})).at("message").as_string(),
            "`" + thread + "` has no message `r9`");
}

// A diagram is drawn in pages only: a Mermaid fence in a message, in any letter case, is
// no live block, and the message's text carries it as its code, once.
TEST_F(LiveCommands, AMermaidFenceInAMessageIsItsCodeAndNoLiveBlock) {
  // The two Mermaid fences take the numbers 0 and 1, so the embed, the only live block, has index
  // 2.
  const std::string body = "Flow:\n\n```mermaid\nflowchart LR\n  A --> B\n```\n\n```Mermaid\nflowchart TD\n  C\n```\n\n"
                           "```embed\nsrc: index.md#welcome\n```\n";
  const json::value added = server_.call("comment.add", params({{"document", "d1"}, {"body", json::value(body)}, {"author", "user"}}));
  const std::string thread(added.at("id").as_string());
  const auto which = params({{"comment", json::value(thread)}, {"message", json::value(thread)}});
  const json::value blocks = server_.call("message.blocks", which);
  ASSERT_EQ(blocks.as_array().size(), 1u) << json::to_compact(blocks);
  EXPECT_EQ(blocks.at(0).at("index").to_number<int>(), 2);
  EXPECT_EQ(blocks.at(0).at("plugin").at("plugin").as_string(), "embed");
  const json::value rendered = server_.call("message.render", which);
  std::string text;
  for (const auto& piece : rendered.at("blocks").as_array()) {
    // The two sides differ only when exactly one key is there: each piece is either a place for a
    // live block or finished HTML, never both and never neither.
    EXPECT_NE(piece.as_object().contains("fence"), piece.as_object().contains("html")) << json::to_compact(piece);
    if (const auto* html = piece.as_object().if_contains("html")) text += html->as_string();
  }
  // Only the opening of each block is searched for. The class keeps the fence's letter case, so
  // the two spellings are told apart.
  EXPECT_NE(text.find(R"(<pre><code class="language-mermaid">flowchart LR)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(<pre><code class="language-Mermaid">flowchart TD)"), std::string::npos) << text;
}

// A message's Markdown as the pages' renderer writes it; its live and questions blocks
// as places numbered as message.blocks numbers them, other fences as code, typed HTML
// as text and a leading "---" as Markdown.
TEST_F(LiveCommands, MessageRenderDrawsTheMarkdownAndLeavesPlacesForItsBlocks) {
  // The opening "---" has no closing partner and must come out as a rule. The fences count js 0,
  // questions 1, view 2, mermaid 3, which is why the places in the answer are 1 and 2.
  const std::string body =
      "---\nSee *this* and <b>that</b>, [home](index.md).\n\n```js\nx < 1\n```\n\n```questions\n- q\n```\n\n"
      "```view\nfrom: folder docs\n```\n\n```mermaid\nflowchart LR\n  A --> B\n```\n";
  const json::value added = server_.call("comment.add", params({{"document", "d1"}, {"body", json::value(body)}, {"author", "user"}}));
  const std::string thread(added.at("id").as_string());
  const json::value answer = server_.call("message.render", params({{"comment", json::value(thread)}, {"message", json::value(thread)}}));
  // The compact text pins the order of the pieces and of their keys. The link index.md turns into
  // the page's address in d1, and a place's source has no line break at its end.
  EXPECT_EQ(json::to_compact(answer),
            R"({"blocks":[{"html":"<hr />\n"},)"
            R"({"html":"<p>See <em>this</em> and &lt;b&gt;that&lt;/b&gt;, <a href=\"/d/d1/p/index\">home</a>.</p>\n"},)"
            R"({"html":"<pre><code class=\"language-js\">x &lt; 1\n</code></pre>\n"},)"
            R"({"fence":1,"lang":"questions","source":"- q"},{"fence":2,"lang":"view","source":"from: folder docs"},)"
            R"({"html":"<pre><code class=\"language-mermaid\">flowchart LR\n  A --&gt; B\n</code></pre>\n"}]})");
  EXPECT_EQ(server_.error("message.render", params({{"comment", json::value(thread)}, {"message", "r9"}})).at("message").as_string(),
            "`" + thread + "` has no message `r9`");
}

// A code block's marks, notes and diff come beside its HTML, which carries only the
// fence's title and source.
TEST_F(LiveCommands, MessageRenderGivesACodeBlocksLinesBesideItsHtml) {
  const std::string body = "Look at [1].\n\n```js diff marks=2 note=\"1 x: the start\" title=\"a.js\"\n x\n+y\n```\n";
  const json::value added = server_.call("comment.add", params({{"document", "d1"}, {"body", json::value(body)}, {"author", "user"}}));
  const std::string thread(added.at("id").as_string());
  const json::value answer = server_.call("message.render", params({{"comment", json::value(thread)}, {"message", json::value(thread)}}));
  // Piece 0 is the paragraph, so the code block is piece 1. Its HTML keeps the diff's leading
  // space and plus sign.
  EXPECT_EQ(json::to_compact(answer.at("blocks").at(1)),
            R"({"html":"<pre data-title=\"a.js\"><code class=\"language-js\"> x\n+y\n</code></pre>\n",)"
            R"("code_lines":{"start":1,"marks":[2],"notes":[{"line":1,"token":"x","text":"the start"}],"diff":true}})");
}

// Adds four resources to the book, addressed by their place in zenip.toml from 0: an editable text
// file, a text file without edit, a web address and a PDF. The address counts too, so the PDF is
// 3; reordering the entries breaks the tests.
class Resources : public LiveCommands {
 protected:
  // The server is already built when this runs, so it has to take these files up from disk.
  void SetUp() override {
    write_text(server_.book() / "zenip.toml",
               "[[resources]]\ntitle = \"Log\"\npath = \"run.log\"\nedit = true\n\n"
               "[[resources]]\ntitle = \"Spec\"\npath = \"spec.txt\"\n\n"
               "[[resources]]\ntitle = \"Site\"\nurl = \"https://example.com\"\n\n"
               "[[resources]]\ntitle = \"Slides\"\npath = \"deck.pdf\"\n");
    write_text(server_.book() / "run.log", "first\n");
    write_text(server_.book() / "spec.txt", "spec\n");
    write_text(server_.book() / "deck.pdf", "%PDF\n");
  }
  // Replaces the whole config file, leaving it empty for off. The tests switch it while the server
  // runs and expect the next call to obey.
  void flag(bool on) { write_text(server_.home() / "config.toml", on ? "[flags]\nresource_edit = true\n" : ""); }
  json::value text_of(int index) { return server_.call("resource.text", params({{"document", "d1"}, {"index", index}})); }
  // Only builds the parameters and sends nothing, so one helper serves both call, for writes that
  // succeed, and error, for refusals.
  json::value write(int index, std::string text, std::string version) {
    return params({{"document", "d1"}, {"index", index}, {"text", json::value(text)}, {"version", json::value(version)}});
  }
};

TEST_F(Resources, AStaleWriteAnswersTheFilesNewText) {
  flag(true);
  const auto read = text_of(0);
  EXPECT_EQ(read.at("text").as_string(), "first\n");
  EXPECT_EQ(read.at("version").as_string().size(), 16u);
  EXPECT_TRUE(read.at("edit").as_bool());
  const std::string version(read.at("version").as_string());

  // Set before the write and narrower than a new file usually gets, so a replacement made with
  // default permissions would show.
  stdfs::permissions(server_.book() / "run.log", stdfs::perms::owner_read | stdfs::perms::owner_write);
  const auto written = server_.call("resource.write", write(0, "second\n", version));
  EXPECT_EQ(written.at("text").as_string(), "second\n");
  // The key is absent after a write that went through, not false.
  EXPECT_FALSE(written.as_object().contains("conflict"));
  EXPECT_EQ(read_text(server_.book() / "run.log"), "second\n");
  EXPECT_EQ(stdfs::status(server_.book() / "run.log").permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write)
      << "the new file keeps the old one's mode";

  // The same call again is stale now: the text on disk comes back, nothing is written.
  const auto stale = server_.call("resource.write", write(0, "third\n", version));
  EXPECT_TRUE(stale.at("conflict").as_bool());
  EXPECT_EQ(stale.at("text").as_string(), "second\n");
  // The conflict hands back the version the successful write gave, the one that belongs to the
  // text it returns.
  EXPECT_EQ(stale.at("version").as_string(), written.at("version").as_string());
  EXPECT_EQ(read_text(server_.book() / "run.log"), "second\n");

  // Over /api/rpc as the pages send it.
  auto answer = server_.rpc(params({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "resource.text"},
                                    {"params", params({{"document", "d1"}, {"index", 0}})}}));
  EXPECT_EQ(answer.at("result").at("text").as_string(), "second\n") << json::to_compact(answer);
}

TEST_F(Resources, RefusalsNameTheReason) {
  flag(false);
  const std::string version(text_of(0).at("version").as_string());
  // The entry says edit = true, but reading works without the flag while editing does not.
  EXPECT_FALSE(text_of(0).at("edit").as_bool()) << "the flag is off";
  struct Case {
    std::string method;
    json::value params;
    std::string message;
  };
  const std::string book = server_.book().string();
  // Index 0 may be edited by its entry, so only the flag stops that write. Index 2 is a web
  // address and 9 lies past the end, and both get the same form of message; 3 is a file, but not
  // text.
  const std::vector<Case> cases = {
      {"resource.write", write(0, "x\n", version),
       "the resource is read only, `edit = true` in zenip.toml lets it be changed"},
      {"resource.text", params({{"document", "d1"}, {"index", 2}}), "the book has no file resource 2"},
      {"resource.text", params({{"document", "d1"}, {"index", 9}}), "the book has no file resource 9"},
      {"resource.text", params({{"document", "d1"}, {"index", 3}}),
       "zenip shows only text files, " + book + "/deck.pdf opens outside"},
      {"resource.text", params({{"document", "d9"}, {"index", 0}}), "no document d9"},
      {"resource.edit", params({{"document", "d1"}, {"index", 1}, {"edit", true}}),
       "editing resources is behind the flag resource_edit"},
  };
  for (const auto& c : cases) EXPECT_EQ(server_.error(c.method, c.params).at("message").as_string(), c.message);
  // With the flag on, the second entry is still refused, because it lacks edit = true: a write
  // needs both.
  flag(true);
  // The version belongs to run.log, not to this file. The answer is a refusal and not a conflict,
  // so the right to edit is settled before versions are compared.
  EXPECT_EQ(server_.error("resource.write", write(1, "x\n", version)).at("message").as_string(),
            "the resource is read only, `edit = true` in zenip.toml lets it be changed");
  server_.call("resource.edit", params({{"document", "d1"}, {"index", 1}, {"edit", true}}));
  EXPECT_TRUE(text_of(1).at("edit").as_bool());
  // The new line has to stand directly under this entry's path; elsewhere in the file it could
  // belong to another resource.
  EXPECT_TRUE(holds(read_text(server_.book() / "zenip.toml"), "path = \"spec.txt\"\nedit = true\n"));
}

// The HTTP runner's private environment file is listed as there, with its size, but
// its text is never read: neither by its own name nor through a link named like a text
// file that leads to it.
TEST_F(Resources, APrivateEnvironmentFileIsListedButItsTextNeverRead) {
  // The size expected below is this text's length, 18 bytes; the file behind the link has 16.
  // Changing either text changes those numbers.
  write_text(server_.book() / "http-client.private.env.json", "{\"token\":\"secret\"}");
  write_text(server_.dir().path() / "Prod.private.env.json", "{\"key\":\"hidden\"}");
  stdfs::create_symlink(server_.dir().path() / "Prod.private.env.json", server_.book() / "keys.json");
  // The second entry may be edited and the flag is on, so the refusals below can only come from
  // the file itself. Neither entry has a title.
  write_text(server_.book() / "zenip.toml",
             "[[resources]]\npath = \"http-client.private.env.json\"\n\n"
             "[[resources]]\npath = \"keys.json\"\nedit = true\n");
  flag(true);
  const json::value view = server_.call("document.get", params({{"target", "d1"}}));
  const auto& listed = view.at("book").at("resources").as_array();
  ASSERT_EQ(listed.size(), 2u) << json::to_compact(view.at("book"));
  // The exact text shows there is no version, text or edit key, and that the title falls back to
  // the path.
  EXPECT_EQ(json::to_compact(listed[0]),
            R"({"index":0,"title":"http-client.private.env.json","path":"http-client.private.env.json",)"
            R"("kind":"text","size":18,"exists":true})");
  // The size is that of the file the link leads to, not of the link.
  EXPECT_EQ(listed[1].at("size").as_uint64(), 16u);
  EXPECT_TRUE(listed[1].at("exists").as_bool());
  EXPECT_FALSE(listed[1].as_object().contains("version"));
  EXPECT_FALSE(listed[1].as_object().contains("text"));
  // The book may have no diagnostics at all; if it has some, they must not mention these files.
  if (const auto* warnings = view.at("book").as_object().if_contains("diagnostics")) {
    EXPECT_FALSE(holds(json::to_compact(*warnings), "private")) << json::to_compact(*warnings);
  }

  const std::string book = server_.book().string();
  EXPECT_EQ(server_.error("resource.text", params({{"document", "d1"}, {"index", 0}})).at("message").as_string(),
            "zenip shows only text files, " + book + "/http-client.private.env.json opens outside");
  // One set of parameters serves both methods. The version "0" was never handed out, yet the
  // answer is the refusal and not a conflict.
  for (const char* method : {"resource.text", "resource.write"}) {
    SCOPED_TRACE(method);
    const auto refused = server_.error(method, params({{"document", "d1"}, {"index", 1}, {"text", "x"}, {"version", "0"}}));
    // The message names the link inside the book and does not give away where it leads.
    EXPECT_EQ(refused.at("message").as_string(), "zenip shows only text files, " + book + "/keys.json opens outside");
  }
  // The refused write has not reached through the link either.
  EXPECT_EQ(read_text(server_.dir().path() / "Prod.private.env.json"), "{\"key\":\"hidden\"}");
}

// The PDF, whose text resource.text refuses, can still be opened, and the flag for editing is not
// needed. The log has to hold this one line and nothing else.
TEST_F(Resources, OpenWritesTheDesktopLogWhileTheDesktopIsOff) {
  auto opened = server_.call("resource.open", params({{"document", "d1"}, {"index", 3}}));
  const std::string file = (server_.book() / "deck.pdf").string();
  EXPECT_EQ(opened.at("file").as_string(), file);
  EXPECT_EQ(read_text(server_.home() / "desktop.log"), "open " + file + "\n");
}

}  // namespace
}  // namespace zenip::testing
