// Ligatures in prose in a real browser against a real `zenip server run`: a page's and a
// message's arrows and comparisons drawn as signs, code left alone, the copy as typed,
// and the characters shown as typed once the flag is off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(LigaturesInTheBrowser, ProseShowsSignsCodeAndCopiesKeepTheCharacters) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("signs");
  std::filesystem::create_directories(book);
  std::ofstream(book / "index.md") << "# Home\n\nThe start.\n";
  std::ofstream(book / "signs.md") << "# Signs\n\nTap -> then <-> and a => b, x != y, 1 <= 2 >= 0, back <- here.\n\n"
                                      "In code `a -> b` stays.\n\n```\nif (a != b) return x => y;\n```\n";
  const std::string id = server.open(book, "signs");
  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("ligatures.mjs", {server.url, id, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases = {
      {"flag_off", R"(["typed ->","typed <->","typed =>","typed !=","typed <=","typed >=","typed <-"])"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"page_" + width,
                     R"({"prose":["-> →","<-> ↔","=> ⇒","!= ≠","<= ≤",">= ≥","<- ←"],"in_code":0,)"
                     R"("copied":"Tap -> then <-> and a => b, x != y, 1 <= 2 >= 0, back <- here.","inside":true})"});
    cases.push_back({"message_" + width, R"({"text":["-> →"],"name":["-> →"]})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
