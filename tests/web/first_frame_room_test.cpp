// The page the server draws into the HTML holds the room of the top bar and of the
// floating boxes (agents, a request waiting, conversations) on the reader's return and
// on a first visit in a new browser, before the pages' script has come, in a real
// browser against a real `zenip server run` at 1400x900, 1280x720, 1920x1080, 900x900
// and 390x844: the bar's height and the boxes' top edge are the same in the served frame
// and once the pages drew them, and the load's layout shift stays small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide_books.hpp"

namespace zenip::web::testing {
namespace {

const std::vector<std::string> room_sizes = {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"};
const std::vector<std::string> first_visit_sizes = {"1400x900", "1280x720", "900x900", "390x844"};

TEST(FirstFrameRoomInTheBrowser, TheTopBarAndTheBoxesStandInTheServedFrameWhereThePagesDrawThem) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = write_guide(server.folder("guide"));
  const auto ids = open_in_sessions(server, book, "room", room_sizes.size());
  for (std::size_t run = 0; run < ids.size(); ++run) {
    run_agent(server, {"attach", "--session", "room-" + std::to_string(run), "--name", "coder", "--parent", "lead"}, "w1:p" + std::to_string(run));
  }
  for (const auto& id : ids) run_agent(server, {"comment", "add", id, "Is paragraph 5 clear?", "--page", "index", "--block", "section-5/1"});
  const auto books = comma_separated(ids);
  auto seen = run_browser_script("first_frame_room.mjs", {server.url, books, "index", ZENIP_BINARY, server.home().string(), (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  const auto kept = R"({"bar_kept":true,"contents_kept":true,"small_shift":true})";
  for (const auto& size : room_sizes) cases.push_back({"room_" + size, kept});
  // On a first visit the room comes from what the server knows: which boxes will show.
  // At 1920x1080 the boxes beside the text take less than the most the dock may (how
  // tall a request and the agents stand is known once they are drawn): the served
  // contents column ends higher there and grows once they have come, pushing nothing.
  for (const auto& size : first_visit_sizes) cases.push_back({"first_visit_" + size, kept});
  SCOPED_TRACE(json::to_compact(seen));
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
