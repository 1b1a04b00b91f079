// A person reads the fixture book in a real browser against a real `zenip server run`:
// the sessions, a book's navigation, contents and pages, links, reloads, diagrams,
// live changes from disk, the desktop app's menu hook and a server restart.
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Opens a fixture book, a diagram file from inside it and a second session, then compares one long
// browser run with a list of named steps. A second test writes its own page into a fresh fixture
// book and follows two links at three widths. In both, the server hands out document ids on open,
// and the expected paths are put together from those ids or hold the literal text <id>. Pages and
// settings are written before the document that needs them is opened.
TEST(ReadingInTheBrowser, ShowsTheBookAndFollowsItsChanges) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // The page list shows the plan progress of pages (off unless asked for).
  std::ofstream(server.home() / "config.toml") << "[appearance]\npage_progress = true\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  // The diagram lies inside the book's folder but is opened as a document of its own in the same
  // session, so the session is expected to list both "Book" and "flow".
  const std::string diagram = server.open(book_folder / "flow.mmd", "fixture");
  // A session with newer activity is listed first.
  zenip::testing::write_text(server.folder("later") / "index.md", "# Later\n");
  server.open(server.folder("later"), "later");

  // The script gets the book's folder, the binary and the server's home besides the address and
  // ids, since steps such as the live update and the reconnect need more than a page to look at.
  auto seen = run_browser_script("reading.mjs", {server.url, book, diagram, book_folder.string(),
                                                 (build_folder() / "screenshots").string(), ZENIP_BINARY,
                                                 server.home().string()});
  // Prefix of the book's addresses. A page adds /p/ and its key, so the setup page is at_book
  // followed by /p/guide/setup.
  const std::string at_book = "/d/" + book;
  // Raw strings are broken open wherever a real id goes in, with the surrounding JSON quotes kept
  // in the raw parts: the home page step becomes {"path":"/d/ID","heading":"Welcome"} with ID as
  // the book's id. The progress steps agree with each other: one checked box and one open one give
  // "1 of 2 tasks done" on the page, "1/2" for the checklist and "Welcome1/2" in the page list,
  // where the count follows the title directly.
  const std::vector<StepSeen> cases = {
      {"session_listed", R"({"sessions":["later","fixture"],"documents":["Book","flow"]})"},
      {"session_page", R"({"path":"/s/<id>","tabs":["Book","flow"],"active":"Book"})"},
      {"file_links", R"({"notes":"/api/file/<id>/notes.txt","answer":"Notes kept beside the book.\n","figure":"/api/file/<id>/picture.svg","picture":"image/svg+xml"})"},
      {"keyboard_tree", R"({"start":"Setup","folder":"Reference","folded":false,"path":"/p/reference/diagrams"})"},
      {"shown_on_request", R"({"shown":true,"path":"/d/)" + diagram + R"("})"},
      {"channel_opening", R"({"first":["in","hello"],"second":["out","presence"],"on_blur":["out","presence"]})"},
      {"opened_home_page", R"({"path":")" + at_book + R"(","heading":"Welcome"})"},
      {"navigation", R"({"pages":["Welcome1/2","Setup","Usage","Diagrams"],"folders":["Questions","Conversations","Guide","Reference"],"current":"Welcome1/2"})"},
      {"contents", R"(["Tasks","Notes","Code"])"},
      {"page_parts", R"({"properties":["statusdraft"],"progress":"1 of 2 tasks done","alert":"markdown-alert-note",)"
                     R"("footnote":"The source of the claim.","checked":[true,false]})"},
      {"checklist_progress", R"(["1/2"])"},
      {"code", R"({"keyword":"def","copy_buttons":2})"},
      {"mermaid_not_loaded_without_diagram", "false"},
      {"navigation_click", R"({"path":")" + at_book + R"(/p/guide/setup","heading":"Setup","current":"Setup"})"},
      {"link_in_page", R"({"path":")" + at_book + R"(/p/index","heading":"Welcome"})"},
      {"next_page_key", R"(")" + at_book + R"(/p/guide/setup")"},
      {"pager", R"({"path":")" + at_book + R"(/p/guide/usage","previous":"Setup"})"},
      {"back_button", R"(")" + at_book + R"(/p/guide/setup")"},
      {"diagrams", R"({"drawn":1,"labels":["Starthere","Stop"],"error":"Error at line 3, column 8: Expected a line break or `;` or the end of the text, got `is`; put each statement on its own line, or separate them with `;`.","error_line":"3","picture":120})"},
      {"reload_keeps_page", R"({"path":")" + at_book + R"(/p/reference/diagrams","heading":"Diagrams"})"},
      {"diagram_document", R"({"heading":"flow","zoomed":"1.25","reset":"1.00"})"},
      {"diagram_document_live", "true"},
      {"menu", R"({"unknown":"undefined","find":true,"after_next":"/d/)" + diagram + R"(","after_key":")" + at_book +
                   R"(","after_key_and_menu":"/d/)" + diagram + R"(","after_quiet":")" + at_book +
                   R"(","closed":true,"after_close":"/d/)" + diagram + R"(","tabs":["flow"]})"},
      {"screenshots", "true"},
      {"unknown_document", R"({"status":404,"text":"No open document or page has this address."})"},
      {"contents_follow_scroll", R"({"top":"Tasks","bottom":"Code"})"},
      {"live_update", R"({"arrived":true,"scroll":300})"},
      {"reconnects", R"({"notice":"Disconnected from zenip, reconnecting…","live_again":true})"},
  };
  expect_steps(seen, cases);
  // Looks for the images on disk once the script is done, as the "screenshots" step itself only
  // reports true. These are non-fatal checks, so both names are tried even if a step above did not
  // match.
  EXPECT_TRUE(std::filesystem::exists(build_folder() / "screenshots" / "book-light.png"));
  EXPECT_TRUE(std::filesystem::exists(build_folder() / "screenshots" / "book-dark.png"));
}

// A page that links a Mermaid file it shows below a long text, and a picture it shows
// nowhere: the first link scrolls to the figure, the second leads to the file.
TEST(ReadingInTheBrowser, ALinkToADiagramFileLeadsToItsFigureOrToTheFile) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // The fixture book supplies flow.mmd and picture.svg; only the page that links them is added
  // here.
  auto book_folder = server.fixture_book();
  std::string text = "# Figures\n\nSee [the flow](flow.mmd) and [the picture](picture.svg).\n\n";
  // Sixty paragraphs put the figure far below the link, so that following the link has a distance
  // to scroll.
  for (int i = 1; i <= 60; ++i) text += "A paragraph of words that stands between the link and its figure.\n\n";
  // This line is what makes the two links differ: flow.mmd is now shown on the page and has a
  // figure to lead to, while picture.svg is only linked.
  text += "![The flow](flow.mmd)\n";
  zenip::testing::write_text(book_folder / "figures.md", text);
  const std::string book = server.open(book_folder, "fixture");
  auto seen = run_browser_script("diagram_links.mjs", {server.url, book});
  // The figure's address is the file name behind "figure-", with the dot as a hyphen: flow.mmd
  // becomes #figure-flow-mmd. The picture leads to the file route instead.
  const std::string followed = R"j({"flow":"#figure-flow-mmd","picture":"/api/file/<id>/picture.svg","figure":true})j";
  // One answer serves all three widths, since where a link leads must not depend on the size of
  // the window.
  expect_steps(seen, {{"followed_1400", followed}, {"followed_900", followed}, {"followed_390", followed}});
}

}  // namespace
}  // namespace zenip::web::testing
