// Argument conversions and the shaping of answers before they are printed.
#include <gtest/gtest.h>

#include "cli/conversions.hpp"
#include "cli/compact_answers.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"
#include "support/call_texts.hpp"

namespace zenip::cli {
namespace {

using zenip::testing::compact;

using zenip::testing::failure;

// Checks the helpers that turn command line arguments into request values and those that trim or
// reword a server's answer before printing. They are called directly, with no server or child
// process. JSON results are compared as compact text, which pins the order of the keys too, and
// failure() gives the message of a call that is expected to throw. Many inputs mix in values of
// the wrong type, to fix which ones are skipped, kept or treated as empty.
TEST(Conversions, TrimFolder) {
  EXPECT_EQ(trim_folder("//docs/api//"), "docs/api");
  EXPECT_EQ(trim_folder("/"), "");
  EXPECT_EQ(trim_folder("a/b"), "a/b");
  EXPECT_EQ(trim_folder(std::nullopt), std::nullopt);
}

TEST(Conversions, FindBlockByKey) {
  // A bare number, a key that is a number and a key that occurs twice. The first "intro/2" wins,
  // which n shows, and the text "3" does not match the number 3.
  json::value blocks = json::parse(R"([7, {"key": 3}, {"key": "intro/2", "n": 1}, {"key": "intro/2", "n": 2}])");
  const json::value* found = find_block_by_key(blocks, "intro/2");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(compact(*found), R"({"key":"intro/2","n":1})");
  EXPECT_EQ(find_block_by_key(blocks, "3"), nullptr);
  // Something that is no list holds no blocks and gives null, not an error.
  EXPECT_EQ(find_block_by_key(json::parse("{}"), "x"), nullptr);
  EXPECT_EQ(no_block_message("k9"), "the page has no block `k9`");
}

TEST(Conversions, ProgressBlocksAfterTheMessage) {
  // Line feeds at the end of the message and spaces around an id are dropped, so exactly one blank
  // line stands before each block.
  EXPECT_EQ(append_progress_blocks("Done.\n\n", {" e2e ", "lint"}),
            "Done.\n\n```progress\nid: e2e\n```\n\n```progress\nid: lint\n```");
  // Without ids the message comes back untouched, even with its last line feed.
  EXPECT_EQ(append_progress_blocks("  keep leading\n", {}), "  keep leading\n");
  EXPECT_EQ(append_progress_blocks("  lead", {"x"}), "  lead\n\n```progress\nid: x\n```");
}

TEST(Conversions, InputsKeepTheirFirstPlace) {
  // Each text is split at its first "=", so "a=2=3" gives a the value "2=3". The later a replaces
  // the value but keeps the place of the first one, ahead of b.
  EXPECT_EQ(compact(parse_inputs({"a=1", "b=", "a=2=3"})), R"({"a":"2=3","b":""})");
  EXPECT_EQ(compact(parse_inputs({})), "{}");
  // An empty step name is accepted; only a text with no "=" at all is refused.
  EXPECT_EQ(compact(parse_inputs({"=v"})), R"({"":"v"})");
  EXPECT_EQ(failure([] { parse_inputs({"site"}); }), "--input takes STEP=VALUE, not \"site\"");
}

// An id is a lower case c followed by at least one digit and nothing else. "c12a" shows that the
// whole text is matched and not just its start.
TEST(Conversions, CommentIds) {
  EXPECT_TRUE(is_comment_id("c0"));
  EXPECT_TRUE(is_comment_id("c461"));
  EXPECT_FALSE(is_comment_id("c"));
  EXPECT_FALSE(is_comment_id("C12"));
  EXPECT_FALSE(is_comment_id("c12a"));
  EXPECT_FALSE(is_comment_id(""));
}

TEST(Conversions, NoBrowserKeepsItsCode) {
  EXPECT_EQ(no_browser_error().at("code").as_string(), "no_browser");
}

TEST(Conversions, RefsFileMadeAbsolute) {
  testing::TempDir dir;
  // The first reference names a page and must pass unchanged. The second has a relative file and a
  // root with "..", and both are cleaned as text: neither main.cpp nor /repo/x is created here.
  testing::write_text(dir / "refs.json",
                      R"([{"page": "intro", "anchor": {"type": "block", "block": "intro/2"}},
                          {"file": "src/./main.cpp", "root": "/repo/x/.."}])");
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  json::array refs = read_refs_file(dir / "refs.json");
  // The working folder belongs to the whole process, so it is put back before the first check; a
  // failing ASSERT would otherwise leave later tests in a deleted folder.
  std::filesystem::current_path(old);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].at("page").as_string(), "intro");
  EXPECT_EQ(refs[1].at("file").as_string(), (dir / "src/main.cpp").string());
  EXPECT_EQ(refs[1].at("root").as_string(), "/repo");
  // Leaving the option out means no references, not an error.
  EXPECT_TRUE(read_refs_file(std::nullopt).empty());
}

TEST(Conversions, RefsFileThatIsNoListNamesThePath) {
  testing::TempDir dir;
  // Valid JSON, but a single reference without the list around it, so the failure comes from the
  // shape and not from parsing.
  testing::write_text(dir / "one.json", R"({"page": "intro"})");
  std::string message = failure([&] { read_refs_file(dir / "one.json"); });
  EXPECT_NE(message.find(": \n" + (dir / "one.json").string() + " is no list of references like [{\"page\": "),
            std::string::npos)
      << message;
  EXPECT_TRUE(failure([&] { read_refs_file(dir / "none.json"); }).starts_with("reading " + (dir / "none.json").string()));
}

TEST(Shaping, WarningsOfACommentAnswer) {
  // The second link has a number for its link and no problem text: it still gets a warning, with
  // both places empty. The number 3 among the question warnings is left out.
  json::value answer = json::parse(R"({"id": "c1", "broken_links": [{"link": "a.md", "problem": "no such page"},
      {"link": 5}], "questions_warnings": ["two questions share a title", 3]})");
  EXPECT_EQ(answer_warnings(answer),
            "warning: the link `a.md` leads nowhere: no such page. Links in messages count from the book's folder.\n"
            "warning: the link `` leads nowhere: . Links in messages count from the book's folder.\n"
            "warning: two questions share a title\n");
  // An answer that is no object has no warnings.
  EXPECT_EQ(answer_warnings(json::parse("[1]")), "");
}

TEST(Shaping, PageWithoutRenderings) {
  // Sources and renderings go, and of a plugin only its name stays. The 3 among the blocks is no
  // object and is kept as it is.
  json::value page = json::parse(R"({"id": "p", "source": "# x", "blocks": [{"key": "k", "html": "<p>",
      "plugin": {"plugin": "view", "html": "h", "data": 1}}, 3], "diagrams": [{"source": "s", "render": "r", "n": 1}]})");
  slim_page_answer(page);
  EXPECT_EQ(compact(page), R"({"id":"p","blocks":[{"key":"k","plugin":{"plugin":"view"}},3],"diagrams":[{"n":1}]})");
  // An answer marked as missing is left whole, so its source stays.
  json::value missing = json::parse(R"({"missing": true, "source": "x"})");
  slim_page_answer(missing);
  EXPECT_EQ(compact(missing), R"({"missing":true,"source":"x"})");
}

TEST(Shaping, SnippetsJoinWithHitsMarked) {
  // Only the boolean true marks a hit: the 1 on the last part leaves " here" without stars.
  json::value parts = json::parse(R"([{"text": "a "}, {"text": "word", "hit": true}, {"text": " here", "hit": 1}])");
  EXPECT_EQ(join_snippet(parts), "a **word** here");
  EXPECT_EQ(join_snippet(json::array()), "");
  json::value answer = json::parse(R"({"hits": [{"group": "g", "snippet": [{"text": "x", "hit": true}]}]})");
  // Works in place: each list of snippet parts is replaced by its joined text, and the other
  // fields of the hit stay.
  join_search_snippets(answer);
  EXPECT_EQ(compact(answer), R"({"hits":[{"group":"g","snippet":"**x**"}]})");
}

TEST(Shaping, TaskProgressOfTheBooksPages) {
  // Page b has no progress key and is left out. The last entry has the key with null, so it
  // counts, and its lacking id and title become null.
  json::value pages = json::parse(R"([{"id": "a", "title": "A", "progress": {"done": 1, "total": 2}},
      {"id": "b", "title": "B"}, {"progress": null}])");
  EXPECT_EQ(compact(task_progress(pages)),
            R"([{"page":"a","title":"A","progress":{"done":1,"total":2}},{"page":null,"title":null,"progress":null}])");
}

TEST(Shaping, ProgressLogTailAndFailures) {
  testing::TempDir dir;
  // Two lines with different endings. The carriage return is not part of the line, and the final
  // line feed does not open a third one.
  testing::write_text(dir / "run.log", "one\r\ntwo\n");
  model::ProgressRun run;
  run.id = "e2e";
  run.log = (dir / "run.log").string();
  json::object three = progress_log_output(run, false, 3);
  EXPECT_EQ(three.at("from").as_uint64(), 1u);
  EXPECT_EQ(compact(three.at("lines")), R"(["one","two"])");
  json::object none = progress_log_output(run, false, 0);
  EXPECT_EQ(none.at("from").as_uint64(), 3u);
  EXPECT_EQ(compact(none.at("lines")), "[]");
  std::vector<std::string> keys;
  for (const auto& member : none) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "state", "log", "from", "lines"}));
  // Asking for failures puts one list in the place of from and lines; the first three keys are the
  // same in both forms.
  json::object failures = progress_log_output(run, true, 3);
  keys.clear();
  for (const auto& member : failures) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "state", "log", "failures"}));
  EXPECT_EQ(failures.at("state").as_string(), "running");
  // A run without a log is read as an empty path, which is why nothing stands between "reading"
  // and the colon.
  run.log.reset();
  EXPECT_TRUE(failure([&] { progress_log_output(run, false, 1); }).starts_with("reading : "));
}

}  // namespace
}  // namespace zenip::cli
