// Views of pages in a real browser against a real `zenip server run`, at 1400, 900 and
// 390 px: a board's columns with dates, conversations and the agent at work on its
// cards, "N more" opening the board as a list beside the page, new pages made in a
// column, a group and a table, cards and lines dragged to other columns and places
// (their values and ranks written into the pages), the gear's settings and a table's
// sort and widths written into the block, the filter field, and the empty texts.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void put_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A day in the machine's own time zone, which the browser shares, as YYYY-MM-DD.
std::string local_day(int offset_days) {
  std::time_t now = std::time(nullptr) + static_cast<std::time_t>(offset_days) * 24 * 60 * 60;
  std::tm day{};
  localtime_r(&now, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

std::string task(const std::string& title, const std::string& status, const std::string& rank, const std::string& due) {
  std::string front = "---\nparent: board.md\n";
  if (!status.empty()) front += "Status: " + status + "\n";
  if (!rank.empty()) front += "Rank: " + rank + "\n";
  if (!due.empty()) front += "Due: " + due + "\n";
  return front + "---\n# " + title + "\n";
}

TEST(ViewsInTheBrowser, BoardsListsAndTablesAsTheHumanUsesThem) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  std::ofstream(scenario / "w1:p8.screen") << "› ready\n";
  WebServer server;
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  const auto book = server.folder("views");
  const std::string yesterday = local_day(-1);
  const std::string today = local_day(0);
  put_file(book / "zenip.toml",
           "[[properties]]\nname = \"Status\"\ntype = \"status\"\noptions = [\"📝 Todo\", \"🔨 Doing\", \"✅ Done\"]\n");
  put_file(book / "templates" / "task.md", "# Task\n\n## Notes\n\nWhat to do.\n");
  put_file(book / "board.md",
           "# Board\n\n```view\nfrom: children\nlayout: board\ngroup: Status\nshow: [Due]\nlimit: 2\n```\n\n"
           "```view\nfrom: children\nlayout: list\ngroup: Status\n```\n");
  put_file(book / "a.md", task("Alpha", "📝 Todo", "10", yesterday));
  put_file(book / "b.md", task("Beta", "📝 Todo", "20", today));
  put_file(book / "c.md", task("Gamma", "📝 Todo", "30", ""));
  put_file(book / "d.md", task("Delta", "🔨 Doing", "10", yesterday));
  put_file(book / "e.md", task("Epsilon", "✅ Done", "10", yesterday));
  put_file(book / "f.md", task("Phi", "", "", ""));
  put_file(book / "table.md",
           "# Table\n\n```view\nfrom: [a.md, d.md, e.md]\nlayout: table\nshow: [Status, Due]\nsort: title\n```\n");
  put_file(book / "empty.md",
           "# Empty\n\n```view\nfrom: book\nlayout: board\ngroup: Status\nempty: hide\n```\n\n"
           "```view\nfrom: book\nlayout: table\nfilter: Status = Nothing\n```\n\n"
           "```view\nfrom: [a.md, d.md, e.md]\nlayout: list\n```\n");
  put_file(book / "sub" / "g.md", "---\nStatus: 📝 Todo\n---\n# Gee\n");
  put_file(book / "outside.md", "# Outside\n\n```view\nfrom: folder sub\nlayout: board\ngroup: Status\n```\n");
  const std::string id = server.open(book, "fixture");
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto attached = attach_with_scenario(server, scenario, "agent", "w1:p8");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("views.mjs", {server.url, id, book.string(), today, yesterday, shots.string()});
  // The board as it is first drawn: the same at every width, inside the page's column.
  const std::string board =
      R"({"columns":[{"title":"No Status","count":"1","cards":["Phi"]},{"title":"📝 Todo","count":"3","cards":["Alpha","Beta"],"more":"1 more"},)"
      R"({"title":"🔨 Doing","count":"1","cards":["Delta"]},{"title":"✅ Done","count":"1","cards":["Epsilon"]}],)"
      R"("new_buttons":4,"dates":{"a":{"overdue":true,"short":true},"b":{"text":"today","overdue":false},"d":{"overdue":true,"short":true},)"
      R"("e":{"overdue":false,"short":true}},"threads":{"text":"1","title":"1 open conversation"},"agent":"agent","inside":true})";
  expect_steps(seen, {
      {"board_1400", board},
      {"board_900", board},
      {"board_390", board},
      {"tones", R"j({"light":"rgb(207, 34, 46)","dark":"rgb(248, 81, 73)"})j"},
      {"more_1400", R"({"open":true,"groups":["No Status","📝 Todo","🔨 Doing","✅ Done"],"todo":["Alpha","Beta","Gamma"],"inside":true,"closed":true})"},
      {"more_900", R"({"open":true,"groups":["No Status","📝 Todo","🔨 Doing","✅ Done"],"todo":["Alpha","Beta","Gamma"],"inside":true,"closed":true})"},
      {"more_390", R"({"open":true,"groups":["No Status","📝 Todo","🔨 Doing","✅ Done"],"todo":["Alpha","Beta","Gamma"],"inside":true,"closed":true})"},
      {"more_follows", R"({"done":true,"back":true,"todo":["Alpha","Beta","Gamma"]})"},
      {"moved_between", R"({"file":["Status: 📝 Todo","Rank: 15"],"todo":["Alpha","Delta"]})"},
      {"moved_to_empty", R"({"file":["Status: 🔨 Doing","Rank: 10"]})"},
      {"moved_renumbered", R"({"phi":"Rank: 10","alpha":["Rank: 20"],"column":["Phi","Alpha"]})"},
      {"new_in_column", R"({"file":["Status: 🔨 Doing","Rank: 20","# Fresh","## Notes"],"shown":true})"},
      {"new_in_group", R"({"file":["Status: ✅ Done","Rank: 20","# Later","## Notes"],"shown":true})"},
      {"moved_in_list", R"({"file":["Status: ✅ Done","Rank: 30"],"group":["Epsilon","Later","Gamma"]})"},
      {"new_in_table", R"({"from":"from: [a.md, d.md, e.md, extra.md]","shown":true})"},
      {"settings", R"({"limit":"limit: 1","more":"1 more","card":"card: [progress, agent]","threads_gone":true,"hide_done":"hide_done: true"})"},
      {"made_beyond_limit", R"({"cards":["Phi","Newest"],"more":"1 more"})"},
      {"table_sort", R"({"first":"sort: Due","arrow":"Due ↑","second":"sort: -Due","third":"sort: rank"})"},
      {"table_widths", R"({"reset":true,"grown":"as dragged","drawn":true,"narrowest":"  Status: 60","wrap":"wrap: true","wrapped":"normal"})"},
      {"empty_texts", R"({"view":"No pages match this view.","filter":"No pages match the filter.","narrowed":["Alpha"]})"},
      {"new_from_book", R"({"file":["Rank: 40","# Top","## Notes"],"shown":true})"},
      // A page made under this page would not lie in the folder the view shows.
      {"no_new_outside_the_folder", R"({"cards":["Gee"],"new":0,"gear":1})"},
      {"in_a_message", R"({"cards":true,"filter":1,"gear":0,"new":0})"},
      {"moved_in_flat_list", R"({"before":["Delta","Epsilon","Alpha"],"file":"Rank: 0","after":["Alpha","Delta","Epsilon"]})"},
  });
}

// A card pressed, then the board scrolled a column on under the pointer before the drag
// begins: the browser would start the drag from the card that stands there now (a page
// just made in the next column). The card pressed is the one that moves, at every width.
TEST(ViewsInTheBrowser, ADragMovesTheCardPressedWhenTheBoardScrollsUnderIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("drags");
  put_file(book / "zenip.toml",
           "[[properties]]\nname = \"Status\"\ntype = \"status\"\n"
           "options = [\"📝 Todo\", \"🔨 Doing\", \"👀 In review\", \"⛔ Blocked\", \"💬 Feedback\", \"✅ Done\"]\n");
  put_file(book / "templates" / "task.md", "# Task\n\n## Notes\n\nWhat to do.\n");
  put_file(book / "board.md", "# Board\n\n```view\nfrom: children\nlayout: board\ngroup: Status\n```\n");
  for (int n = 1; n <= 5; ++n) {
    put_file(book / ("task-" + std::to_string(n) + ".md"),
             task("Task " + std::to_string(n), "📝 Todo", std::to_string(n * 10), ""));
  }
  const std::string id = server.open(book, "fixture");
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);

  auto seen = run_browser_script("view_drags.mjs", {server.url, id, book.string(), shots.string()});
  expect_steps(seen, {
      {"made", R"("Status: 🔨 Doing")"},
      {"dragged_1400", R"({"top":"task-1","under":"fresh-card","moved":"Status: 👀 In review","fresh":"Status: 🔨 Doing"})"},
      {"dragged_900", R"({"top":"task-2","under":"fresh-card","moved":"Status: 👀 In review","fresh":"Status: 🔨 Doing"})"},
      {"dragged_390", R"({"top":"task-3","under":"fresh-card","moved":"Status: 👀 In review","fresh":"Status: 🔨 Doing"})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
