// The navigation of a large book in a real browser against a real `zenip server run`,
// at 1400, 900 and 390 px: the drawer scrolls on its own and opens at the current page,
// the current page's row comes into view, rows are one line high, the page steps ("+"
// with its title ready for typing, Archive opening the neighbour, Move… to a chosen
// folder, a folder archived under the open page), floating boxes that leave the
// navigation free, link previews asked only where the server gives them, and two tabs
// of folders of one name told apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;

// A book of 3 folders of 100 pages, a page whose title wraps, a folder to archive and
// one to move into; its home holds GitHub links and an open questions block.
void write_large_book(const stdfs::path& folder) {
  zenip::testing::write_text(folder / "index.md",
                             "# Home\n\nSee [the pull request](https://github.com/o/r/pull/12) and [the repository](https://github.com/o/r).\n\n"
                             "```questions\nquestions:\n  - id: go\n    question: Go on?\n    options:\n"
                             "      - label: \"Yes\"\n      - label: \"No\"\n```\n");
  for (const std::string part : {"alpha", "beta", "gamma"}) {
    for (int at = 0; at < 100; ++at) {
      char name[16];
      std::snprintf(name, sizeof name, "page-%03d", at);
      zenip::testing::write_text(folder / part / (std::string(name) + ".md"), "# " + part + " " + name + "\n\nText.\n");
    }
  }
  zenip::testing::write_text(folder / "alpha" / "long.md",
                             "# A page whose title is long enough to wrap onto a second line of the navigation\n\nText.\n");
  zenip::testing::write_text(folder / "walk" / "first.md", "# Walk first\n\nText.\n");
  zenip::testing::write_text(folder / "walk" / "second.md", "# Walk second\n\nText.\n");
  zenip::testing::write_text(folder / "shelf" / "kept.md", "# Kept\n\nText.\n");
  zenip::testing::write_text(folder / "moving.md", "# Moving\n\nText.\n");
}

// An agent of the session "nav", attached from a pane: the Agents box shows.
void attach_named_in_pane(const WebServer& server, const std::string& pane, const std::string& name) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "attach", "--session", "nav", "--name", name};
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["HERDR_ENV"] = "1";
  command.env["HERDR_PANE_ID"] = pane;
  command.timeout = std::chrono::seconds(30);
  auto result = process::run(command);
  if (!result.success()) throw std::runtime_error("zenip attach failed: " + result.stderr_text + result.stdout_text);
}

TEST(NavigationInTheBrowser, ALargeBookIsReachableAtEveryWidth) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // No preview of any kind: GitHub is off and pages of the web are not fetched. The
  // agents of the session live in panes of the herdr stand-in.
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n[privacy]\nlink_previews = false\n[herdr]\nenabled = true\npath = \""
                                               << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  const auto book_folder = server.folder("large");
  write_large_book(book_folder);
  const std::string book = server.open(book_folder, "nav");
  for (const std::string owner : {"one", "two"}) {
    const auto src = server.folder(owner) / "src";
    zenip::testing::write_text(src / "index.md", "# Sources of " + owner + "\n");
    server.open(src, "nav");
  }
  attach_named_in_pane(server, "w1:p7", "first");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("navigation.mjs", {server.url, book, book_folder.string(), (build_folder() / "screenshots").string()});
  const std::string steps_by_keyboard =
      R"({"focused":"+","shown":true,"back":{"focused":"⋯ alpha/page-012","shown":true},"behind_folded":"⋯ alpha","few_boxes":true})";
  const std::string in_view = R"({"in_view":true,"window_scrolled":false})";
  const std::string run_menu = R"({"runs":3,"menu_whole":true})";
  const std::vector<StepSeen> cases = {
      {"far_page_by_address_1400", in_view},
      {"far_page_by_link_1400", in_view},
      {"drawer_900", R"({"scrolls_itself":true,"current_in_view":true,"page_behind_still":true,"closes_by_choice":true})"},
      {"drawer_390", R"({"scrolls_itself":true,"current_in_view":true,"page_behind_still":true,"closes_by_choice":true})"},
      {"rows_one_line_1400", R"({"rows":3,"taller":[],"long_wraps":true})"},
      {"rows_one_line_390", R"({"rows":3,"taller":[],"long_wraps":true})"},
      {"steps_by_keyboard_1400", steps_by_keyboard},
      {"steps_by_keyboard_900", steps_by_keyboard},
      {"steps_by_keyboard_390", steps_by_keyboard},
      {"run_menu_whole_1400", run_menu},
      {"run_menu_whole_900", run_menu},
      {"run_menu_whole_390", run_menu},
      {"long_folder_drawn_again_1400", R"({"held":true,"same_list_kept":true})"},
      {"folder_offers_new_folder", "true"},
      {"plus_focuses_the_title", R"({"focused":true,"selected":"Untitled","typed":"Plans","file":"# Plans"})"},
      {"named_before_the_answer_comes", R"({"kept":"ready untitled","file":"# Notes"})"},
      {"plus_pressed_through_a_redraw", R"({"made":true,"undone":true})"},
      {"drawn_again_after_the_live_wait_1400", R"({"kept":true,"seen":true})"},
      {"drawn_again_after_the_live_wait_900", R"({"kept":true,"seen":true})"},
      {"drawn_again_after_the_live_wait_390", R"({"kept":true,"seen":true})"},
      {"opened_row_keeps_its_steps_1400", R"({"opened":true,"left":"later","kept":true})"},
      {"opened_row_keeps_its_steps_900", R"({"opened":true,"left":"later","kept":true})"},
      {"opened_row_keeps_its_steps_390", R"({"opened":true,"left":"later","kept":true})"},
      {"archive_opens_the_neighbour", R"({"shown":"alpha/page-002","gone":true})"},
      {"move_to_a_chosen_folder", R"({"shown":"shelf/moving","file":true})"},
      {"archive_the_open_pages_folder",
       R"({"note":"This page was archived with the folder Walk.","restore":true,"raw_error":false})"},
      {"restore_brings_it_back", R"({"shown":"walk/first","file":true})"},
      {"undo_of_the_archive_brings_the_page_back", R"({"shown":"walk/first","file":true})"},
      {"undo_before_the_archived_page_comes", R"({"shown":"walk/first","address":true,"file":true})"},
      {"archived_page_drawn_before_its_outline", R"({"note":"This page was archived with the folder Walk.","file":true})"},
      {"gone_page_not_asked_again", R"({"note":true,"asked_again":0})"},
      {"boxes_leave_the_navigation_free_1400", R"({"boxes":2,"overlapping":[]})"},
      {"boxes_leave_the_navigation_free_900", R"({"boxes":2,"overlapping":[]})"},
      {"boxes_leave_the_navigation_free_390", R"({"boxes":2,"overlapping":[],"folded":true})"},
      {"no_unfurl_the_server_refuses", R"({"kinds_asked":1,"unfurls":0,"plain":2})"},
      {"tabs_of_one_name", R"(["Src · one","Src · two"])"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
