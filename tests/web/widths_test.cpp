// Every screen at 1400, 900 and 390 px, light and dark, in a real browser against a
// real `zenip server run`: a long generated book, a page with a diagram and code, the
// open conversations panel with a long-titled thread and a message with a table, a
// questions form, a permission card of an attached agent, the review of a branch with a
// deleted line (real git, two commits), the drawer, the settings and the start page.
// Nothing floats over the text column, nothing is wider than the window, the page menu
// stays inside it, the panel at 900 px leaves the text 320 px and overlaps nothing.
// With the Agents and "Waiting for you" boxes showing, a press at the middle of every
// button and link, of every entry of a long page's "On this page" and of the panel's
// headings lands on it, and the panel's heading and Send stay in view, also beside a
// floating conversation. Mid-page, "Pages" stays in the top bar at 900 and 390 px and
// the page's contents are at hand at every width; a diagram wider than the column says
// that it scrolls. Screenshots go to build/screenshots/widths-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The agent's pane: the thread's replies and the permission request come from it.
process::Command agent_command(const WebServer& server, std::vector<std::string> argv) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), argv.begin(), argv.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["ZENIP_URL"] = std::nullopt;
  command.env["HERDR_ENV"] = "1";
  command.env["HERDR_PANE_ID"] = "w1:p7";
  return command;
}

void run_ok(const process::Command& command) {
  auto result = process::run(command);
  ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
}

// A long book shaped as real ones are: six chapters of ten pages, each page with
// sections of paragraphs, inline code, links to other pages, a task list and a table;
// the fifth page of a chapter runs on for forty sections, a long list of contents.
void write_long_book(const std::filesystem::path& folder) {
  const std::string words =
      "The checker reads every page of the book and names each stage of inference before it unifies the types it found, ";
  for (int chapter = 1; chapter <= 6; ++chapter) {
    const auto dir = folder / ("chapter-" + std::to_string(chapter));
    zenip::testing::write_text(dir / "index.md", "# Chapter " + std::to_string(chapter) + "\n\nWhat the chapter covers.\n");
    for (int page = 1; page <= 10; ++page) {
      std::string text = "---\ntitle: Stage " + std::to_string(chapter) + "." + std::to_string(page) + " of the checker\norder: " +
                         std::to_string(page) + "\n---\n\n# Stage " + std::to_string(chapter) + "." + std::to_string(page) + "\n\n";
      const int sections = page == 5 ? 40 : 4;
      for (int section = 1; section <= sections; ++section) {
        text += "## Section " + std::to_string(section) + "\n\n";
        for (int paragraph = 0; paragraph < (section <= 4 ? 3 : 1); ++paragraph) {
          text += words + words + "with `infer_types()` and a [link](../chapter-1/page-1.md) to the start.\n\n";
        }
        text += "- [ ] read the stage\n- [x] try the example\n\n| Stage | Input | Output |\n|---|---|---|\n"
                "| Parse | text | tree |\n| Infer | tree | types |\n\n";
      }
      zenip::testing::write_text(dir / ("page-" + std::to_string(page) + ".md"), text);
    }
  }
}

TEST(WidthsInTheBrowser, NothingCoversTheTextAndNothingLeavesTheWindow) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  // A second commit that removes a line outright: the diff shows a deleted line.
  auto lines = zenip::testing::numbered_lines(20, 10, "line ten");
  lines.erase(lines.find("line 15\n"), 8);
  zenip::testing::write_text(repo.repo / "src/app.txt", lines);
  repo.commit(3, "drop line 15");

  WebServer server;
  const auto book = server.folder("manual");
  write_long_book(book);
  zenip::testing::write_text(book / "index.md", "# The manual\n\nWhere the manual starts.\n");
  zenip::testing::write_text(book / "figures.md",
                             "# Figures\n\nA diagram of the checker, then its code.\n\n```mermaid\nflowchart LR\n"
                             "  Parse --> Infer --> Unify --> Report\n```\n\nThe checker's entry point:\n\n"
                             "```rust\nfn check(tree: &Tree) -> Result<Types, Error> {\n"
                             "    let types = infer(tree)?; // every stage named, one after the other, in a line longer than the column\n"
                             "    unify(types)\n}\n```\n\nAfter the code, a paragraph of text that the boxes must leave free.\n\n"
                             "A conversation of the checker's stages, wider than the column:\n\n```mermaid\nsequenceDiagram\n"
                             "  participant Reader as Reader of the source files\n  participant Parser as Parser of the module tree\n"
                             "  participant Resolver as Resolver of the names\n  participant Inference as Inference of the types\n"
                             "  participant Unifier as Unifier of the constraints\n  participant Checker as Checker of the traits\n"
                             "  participant Lowering as Lowering to the middle form\n  participant Reporter as Reporter of the errors\n"
                             "  Reader->>Parser: the text of every file\n  Parser->>Resolver: the tree of items\n"
                             "  Resolver->>Inference: every name bound\n  Inference->>Unifier: the constraints found\n"
                             "  Unifier->>Checker: the types solved\n  Checker->>Lowering: the checked bodies\n"
                             "  Lowering->>Reporter: what went wrong\n```\n");
  zenip::testing::write_text(book / "plan.md",
                             "# Plan\n\n```questions\nid: fragen\nquestions:\n  - id: db\n    header: Database\n"
                             "    question: Which database?\n    options:\n      - label: Postgres\n"
                             "        recommended: true\n      - label: SQLite\n  - id: extras\n"
                             "    question: What else?\n    multi: true\n    options:\n      - label: Cache\n"
                             "      - label: Queue\n```\n\nEnd.\n");
  const std::string book_id = server.open(book, "manual");
  const auto work = server.folder("work");
  std::filesystem::create_directories(work);
  zenip::testing::write_text(work / "index.md", "# Work\n\nThe work.\n");
  const std::string review_book = server.open(work, "work");
  process::Command open = agent_command(server, {"--json", "review", "open", review_book});
  open.env.erase("HERDR_ENV");
  open.env.erase("HERDR_PANE_ID");
  open.cwd = repo.repo;
  auto opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;
  const std::string review_page(json::parse(opened.stdout_text).at("page").as_string());

  run_ok(agent_command(server, {"attach", "--session", "manual", "--name", "lead"}));
  run_ok(agent_command(server, {"comment", "add", book_id, "Could you draw the type checking steps as a flowchart?", "--page", "index"}));
  run_ok(agent_command(server, {"comment", "reply", "c1",
                                "Here is the comparison.\n\n| Option | Cycle risk | Maintainability |\n|---|---|---|\n"
                                "| Recursive descent | Low | Straightforward and readable |\n| Table driven | Medium | Harder to follow |\n"}));
  run_ok(agent_command(server, {"comment", "title", "c1",
                                "*Flowchart of type checking steps* for the inference and unification stages of the compiler"}));

  run_ok(agent_command(server, {"comment", "reply", "c1", "Shall I draw it now?", "--suggest", "Yes, draw it", "--suggest", "Not yet"}));

  const auto shots = build_folder() / "screenshots";
  auto seen = run_browser_script("widths.mjs", {server.url, book_id, review_book, review_page, ZENIP_BINARY,
                                                server.home().string(), shots.string()});
  // What every screen at every width and in both schemes must show.
  const std::string sound =
      R"({"floating_over_the_text":[],"wider_than_the_window":[],"menu_outside_the_window":[],"with_the_browsers_look":[],)"
      R"("session_row_covered":[],"top_bar_cut":[],"over_the_text":[],"plus_touching":[],"pressed_elsewhere":[],)"
      R"("contents_covered":0,"panel_parts_hidden":[]})";
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    for (const char* scheme : {"light", "dark"}) {
      const std::string at = std::string(width) + "_" + scheme;
      for (const char* screen : {"reading", "figures", "questions", "review", "settings", "start"}) {
        cases.push_back({std::string(screen) + "_" + at, sound});
      }
      cases.push_back({"conversation_" + at, sound});
      cases.push_back({"permission_" + at, sound});
      if (std::string(width) != "1400") cases.push_back({"drawer_" + at, sound});
    }
  }
  cases.push_back({"thread_title",
                   R"({"cut_at_the_start":false,"cut_with_an_ellipsis":true,"markdown":"em","raw_asterisks":false,)"
                   R"("table_words_broken":[]})"});
  cases.push_back({"thread_title_390", R"({"cut_at_the_start":false,"cut_with_an_ellipsis":true})"});
  cases.push_back({"answers_apart_from_the_tools", R"({"suggestions":2,"like_the_tools":false})"});
  cases.push_back({"questions_steps", R"({"send_is_the_main_step":true,"aside_looks_other":true,"apart":true})"});
  cases.push_back({"panel_at_900", R"({"overlapping":[],"text_column_at_least_320":true,"pages_button_one_line":true,)"
                                   R"("text_column_at_1000_at_least_320":true})"});
  cases.push_back({"review_diff",
                   R"({"deleted_rows":2,"deleted_with_a_new_number":[],"statuses":["added","modified"],"coloured":true,)"
                   R"("commits":["feature work","drop line 15"]})"});
  cases.push_back({"drawer_390", R"({"boxes_over_the_drawer":[],"veil":true,"title":"Pages","close":true,"closed_by_the_close_button":true})"});
  cases.push_back({"settings_tabs_390", R"({"tabs":5,"outside_the_window":[]})"});
  cases.push_back({"start_900", R"({"sessions_in_view":true})"});
  cases.push_back({"selection_steps", R"({"bars":1,"steps":["Comment","Make a sub page"],"after_comment":0})"});
  cases.push_back({"book_steps", R"({"apart":true,"labels":["+ New page","New folder"]})"});
  cases.push_back({"dates_in_the_readers_language", R"({"german":true,"us_form":false})"});
  cases.push_back({"search_in_the_top_bar", R"({"shown":[true,true,true],"signs":["drawn","drawn","drawn"],"menu_sign":"drawn","opens_the_search":true})"});
  const std::string around_the_text = sound.substr(sound.find(R"("session_row_covered")"));
  for (const char* width : {"1400", "900", "390"}) cases.push_back({std::string("floating_conversation_") + width, "{" + around_the_text});
  for (const char* width : {"900", "390"}) {
    cases.push_back({std::string("pages_at_hand_") + width,
                     R"({"mid_page":true,"words":"Pages","in_the_top_bar":true,"pressed_there":true,"sign":"drawn",)"
                     R"("opens_the_page_list":true,"place_kept":true})"});
  }
  for (const char* width : {"1400", "1000", "900", "390"}) {
    const bool column = std::string(width) == "1400";
    cases.push_back({std::string("contents_at_hand_") + width,
                     std::string(R"({"where":")") + (column ? "beside the text" : "from the top bar") +
                         R"(","entries":40,"chosen_heading_on_top":true,"after_the_choice":")" + (column ? "shown" : "closed") +
                         R"("})"});
  }
  cases.push_back({"wide_diagram_1400",
                   R"({"at_first":[{"cut":false,"left":false,"right":false},{"cut":true,"left":false,"right":true}],)"
                   R"("at_the_end":[{"cut":false,"left":false,"right":false},{"cut":true,"left":true,"right":false}]})"});
  expect_steps(seen, cases);
  for (const char* name : {"reading", "figures", "conversation", "questions", "permission", "review", "settings", "start"}) {
    for (const char* at : {"1400-light", "900-dark", "390-light"}) {
      EXPECT_TRUE(std::filesystem::exists(shots / (std::string("widths-") + name + "-" + at + ".png"))) << name << " " << at;
    }
  }
}

}  // namespace
}  // namespace zenip::web::testing
