// A place left at 62 % of a long docs page comes back in a new browser (a new profile,
// nothing kept but what the server knows), in a real browser against a real `zenip
// server run` at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: a page of workflow
// docs with Mermaid diagrams above the place (a wide sequence diagram among them),
// alerts, tables, code and lists, and a compiler guide's page of long code, wide
// tables, nested lists, footnotes and many headings, each read in one browser context
// and opened in another, as it comes and with its faces and Mermaid's script late,
// shows the block left at its place, in the faces it is set in, from the first frame
// that shows its text, and never elsewhere after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FirstVisitPlaceInTheBrowser, APlaceLeftOnALongDocsPageShowsFromTheFirstFrameWithItsFacesLate) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("docs");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "places";
  const std::vector<std::string> pages{"workflow-lifecycle", "opaque-types-impl-trait-inference"};
  for (const auto& page : pages) std::filesystem::copy_file(fixtures / (page + ".md"), folder / (page + ".md"));
  const auto book = server.open(folder, "docs");
  auto seen = run_browser_script("first_visit_place_docs.mjs", {server.url, book, pages[0] + "," + pages[1], (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  std::vector<StepSeen> cases;
  for (const auto& page : pages) {
    for (const char* how : {"_served", "_late"}) {
      for (const auto& each : each_size(page + how, window_sizes, R"({"first_frame_in_faces":true,"first_frame_at_place":true,"every_frame_at_place":true})")) cases.push_back(each);
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
