// A place the reader was brought to stays where it was put while the diagrams above it
// are drawn, in a real browser opened cold against a real `zenip server run`, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, Mermaid's script held back until
// the place is reached: a heading far down the page reached by a link near its top
// stands under the top bar once all is drawn; and a reader who scrolls before the
// pages' script has come keeps the place scrolled to, not the place the page was left at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {


// Eight parts, each a paragraph, a tall diagram and four paragraphs more, long enough
// for the server to draw it in parts laid out near the view; then the heading the link
// at the top leads to.
// With `pictures`, each diagram has two pictures under it, a drawing and a photograph,
// neither with a size in the text. With `just_above`, a last diagram (and with `pictures`
// its pictures) stands right above the heading, as in a page whose section ends with
// its drawing: after the jump it stands at the window's top, under the bar, where the
// browser's own anchoring holds it by its top and lets it push the heading down.
std::string nexus_page(bool pictures = false, bool just_above = false) {
  const std::string words =
      "A callback request waits in the queue of its endpoint until a worker of the handler's namespace takes it, "
      "and the caller learns how it ended from the operation's state, which the history keeps.";
  const std::string paragraph = words + " " + words + "\n\n";
  std::string page = "# Nexus\n\nSee [how a callback is dispatched](#dispatching-a-callback-request).\n\n";
  const auto chain = [pictures](const std::string& n) {
    std::string text = "```mermaid\nflowchart TD\n";
    for (int step = 0; step < 10; ++step) {
      text += "  p" + n + "s" + std::to_string(step) + "[Step " + std::to_string(step) + "] --> p" + n + "s" +
              std::to_string(step + 1) + "[Step " + std::to_string(step + 1) + "]\n";
    }
    text += "```\n\n";
    if (pictures) text += "![The flow](flow.svg)\n\n![A wide view](wide.png)\n\n";
    return text;
  };
  for (int part = 0; part < 8; ++part) {
    const auto n = std::to_string(part);
    page += "## Part " + n + "\n\n" + paragraph + chain(n) + paragraph + paragraph + paragraph + paragraph;
  }
  if (just_above) page += "## The last step\n\n" + paragraph + chain("8");
  page += "## Dispatching a callback request\n\nThe worker dispatches the request.\n\n";
  // Enough text under the heading for the widest window to bring it to the top.
  for (int i = 0; i < (pictures ? 40 : 12); ++i) page += words + "\n\n";
  return page;
}

struct Nexus {
  WebServer server;
  std::string books;

  explicit Nexus(bool pictures = false, bool just_above = false) {
    const auto folder = server.folder("nexus");
    zenip::testing::write_text(folder / "nexus.md", nexus_page(pictures, just_above));
    zenip::testing::write_text(
        folder / "flow.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\" viewBox=\"0 0 600 400\">"
        "<rect width=\"600\" height=\"400\" fill=\"#4a7\"/></svg>\n");
    std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html" / "wide.png", folder / "wide.png");
    for (std::size_t run = 0; run < window_sizes.size(); ++run) {
      books += (books.empty() ? "" : ",") + server.open(folder, "nexus-" + std::to_string(run));
    }
  }

  json::value run(const std::string& part) {
    return run_browser_script("held_places.mjs", {server.url, books, (build_folder() / "screenshots").string(), part});
  }
};

// Clicked in the pages' drawing of the page, and in the page the server drew before
// the pages' script has come.
TEST(HeldPlacesInTheBrowser, AHeadingReachedByALinkStandsUnderTheTopBarAsTheDiagramsAboveItDraw) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus;
  expect_steps(nexus.run("link"), each_size("link", window_sizes, R"({"under_the_bar":true,"hit":true})"));
  expect_steps(nexus.run("link_served"), each_size("link_served", window_sizes, R"({"under_the_bar":true,"hit":true})"));
}

// The same on a page that also shows pictures under its diagrams, held back with them:
// the heading the link leads to stands far below everything that grows.
TEST(HeldPlacesInTheBrowser, AHeadingReachedByALinkStandsUnderTheTopBarAsTheDiagramsAndPicturesAboveItDraw) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true);
  expect_steps(nexus.run("link_pictures"), each_size("link_pictures", window_sizes, R"({"under_the_bar":true,"hit":true})"));
  expect_steps(nexus.run("link_served_pictures"), each_size("link_served_pictures", window_sizes, R"({"under_the_bar":true,"hit":true})"));
}

// The same where a diagram and its pictures stand right above the heading, at the
// window's top after the jump.
TEST(HeldPlacesInTheBrowser, AHeadingReachedByALinkStandsUnderTheTopBarAsTheDiagramRightAboveItDraws) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true, true);
  expect_steps(nexus.run("link_pictures"), each_size("link_pictures", window_sizes, R"({"under_the_bar":true,"hit":true})"));
  expect_steps(nexus.run("link_served_pictures"), each_size("link_served_pictures", window_sizes, R"({"under_the_bar":true,"hit":true})"));
}

TEST(HeldPlacesInTheBrowser, TheReadersOwnEarlyScrollWinsOverThePlaceLeft) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus;
  expect_steps(nexus.run("early"), each_size("early", window_sizes, R"({"moved_from_the_place":true,"kept":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
