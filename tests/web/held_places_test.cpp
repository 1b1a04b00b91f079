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
// With `short_end`, the last section holds a line and a paragraph of pictures (held back
// with the diagrams) that name no size: until they come, the page ends too soon for its
// last heading to reach the top.
std::string nexus_page(bool pictures = false, bool just_above = false, bool short_end = false) {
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
  if (short_end) {
    // One paragraph of pictures: until they come it is one empty line.
    for (int i = 1; i <= 12; ++i) page += "![View " + std::to_string(i) + "](wide-" + std::to_string(i) + ".png)\n";
    return page;
  }
  // Enough text under the heading for the widest window to bring it to the top.
  for (int i = 0; i < (pictures ? 40 : 12); ++i) page += words + "\n\n";
  return page;
}

struct Nexus {
  WebServer server;
  std::string books;

  explicit Nexus(bool pictures = false, bool just_above = false, bool short_end = false) {
    const auto folder = server.folder("nexus");
    zenip::testing::write_text(folder / "nexus.md", nexus_page(pictures, just_above, short_end));
    zenip::testing::write_text(
        folder / "flow.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\" viewBox=\"0 0 600 400\">"
        "<rect width=\"600\" height=\"400\" fill=\"#4a7\"/></svg>\n");
    const auto wide = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html" / "wide.png";
    std::filesystem::copy_file(wide, folder / "wide.png");
    // The pictures of the short end, each taking its room only once it has come.
    if (short_end) {
      for (int i = 1; i <= 12; ++i) std::filesystem::copy_file(wide, folder / ("wide-" + std::to_string(i) + ".png"));
    }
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

// A page left far down comes back at the place left in a new browser, from its first
// frame to its last drawing, without moving on the way; and where the reader scrolls
// by the wheel as soon as it shows, a notch a frame while the pages take the page over
// and draw the diagrams above, the text scrolled to stays where the wheel put it.
TEST(HeldPlacesInTheBrowser, APlaceLeftComesBackWholeOnAFirstVisitAndAWheelThenIsKept) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true);
  expect_steps(nexus.run("restore_cold"), each_size("restore_cold", window_sizes, R"({"first_frame":true,"drawn":true,"shift":true})"));
  expect_steps(nexus.run("restore_wheel"), each_size("restore_wheel", window_sizes, R"({"at_the_place":true,"scrolled_by_the_wheel":true,"hit":true})"));
}

// A reading left half way down a block that grows as the page is drawn, in a new
// browser: a diagram drawn taller than the room the server reckoned for it, and a
// picture that names no size, held back until the pages have drawn the page. Once all
// is drawn the place stands at the top bar, half way down the block, as a reload in a
// browser that has drawn it finds it.
TEST(HeldPlacesInTheBrowser, APlaceLeftHalfWayDownADiagramOrAPictureComesBackThereOnAFirstVisit) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true);
  expect_steps(nexus.run("restore_in_diagram"), each_size("restore_in_diagram", window_sizes, R"({"at_the_place":true,"hit":true})"));
  // A book of its own: the first run left a reading place in the other's.
  Nexus pictures(true);
  expect_steps(pictures.run("restore_in_picture"), each_size("restore_in_picture", window_sizes, R"({"at_the_place":true,"hit":true})"));
}

// The same where the pictures (which name no size) come before the pages' script, in
// the page the server drew: the place left stands while they come.
TEST(HeldPlacesInTheBrowser, APlaceLeftStandsAsPicturesComeBeforeThePagesScriptOnAFirstVisit) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true);
  expect_steps(nexus.run("restore_pictures"),
               each_size("restore_pictures", window_sizes, R"({"first_frame":true,"pictures_come":true,"drawn":true})"));
}

// A reader who scrolls by the wheel as soon as the text shows, on a first visit whose
// diagrams draw late: the text scrolled to stays in view as the diagrams above it draw.
TEST(HeldPlacesInTheBrowser, TheTextAReaderScrolledToStaysInViewAsTheDiagramsAboveItDrawLate) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus;
  expect_steps(nexus.run("wheel_late"), each_size("wheel_late", window_sizes, R"({"moved":true,"kept":true,"shift":true})"));
  // A book of its own: the first run left a reading place in the other's.
  Nexus served;
  expect_steps(served.run("wheel_late_served"), each_size("wheel_late_served", window_sizes, R"({"moved":true,"kept":true,"shift":true})"));
}

// A page read once opened again at its heading's address in another tab of the same
// browser, the pictures above the heading (which name no size) coming after its text.
TEST(HeldPlacesInTheBrowser, AHeadingOpenedAgainStandsStillAsThePicturesAboveItComeInTheRoomTheyTookBefore) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(true, true);
  expect_steps(nexus.run("heading_again"),
               each_size("heading_again", window_sizes, R"({"first_frame":true,"pictures_come":true,"hit":true,"shift":true})"));
}

// The last heading chosen in "On this page" as soon as the text shows, the page's end
// not drawn yet: the heading comes up under the top bar as the page grows to its length.
TEST(HeldPlacesInTheBrowser, TheLastHeadingChosenBeforeThePageIsDrawnWholeComesUpUnderTheTopBar) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Nexus nexus(false, false, true);
  expect_steps(nexus.run("last_heading"), each_size("last_heading", window_sizes, R"({"short_at_the_press":true,"under_the_bar":true,"hit":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
