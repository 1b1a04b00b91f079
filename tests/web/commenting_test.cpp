// The human comments on places of a page in a real browser against a real `zenip server
// run`, while an agent answers through the real command line: words, a block, a
// diagram node and arrow, a picture region; replies live, resolve, reopen, edit, title,
// attachments pasted and refused, unread threads, the app's menu and a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(CommentingInTheBrowser, ConversationsOnEveryKindOfPlace) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("commenting.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                    (fixtures / "pasted.png").string(), book_folder.string(),
                                                    (build_folder() / "screenshots").string()});
  const std::vector<StepSeen> cases = {
      {"words", R"({"mark":"old mill","number":"1","heading":"New conversation on “old mill”","shown_as_text":"Is this <b>the</b> right mill?","no_markup":0,)"
                R"("anchor":{"type":"block","block":"plans/1","quote":"old mill","prefix":". Every boat pays a toll at the ",)"
                R"("suffix":" before the bridge.\n"},"page":"index","author":"user"})"},
      {"block_by_keyboard", R"({"anchor":{"type":"block","quote":null},"marked":true})"},
      {"agent_reply_live", R"({"arrived":true,"typing_kept":"half typed","author":"Agent"})"},
      {"human_reply_resolve_reopen", R"({"replies":["agent: Yes, the old mill by the bridge.","user: Thanks, that settles it."],)"
                                     R"("resolved":{"status":"resolved","marks":0},"reopened":"open"})"},
      {"marks_open_threads", R"({"by_mouse":["c1"],"by_keyboard":["c2"]})"},
      {"edit_and_title", R"({"edit_kept":"Thanks, that settles it for now.","title":"The mill","edited":"Thanks, that settles it for now."})"},
      {"mermaid_node", R"({"anchor":{"type":"node","key":"Review"},"diagram":true})"},
      {"mermaid_edge", R"({"anchor":{"type":"edge","from":"Review","to":"Publish"}})"},
      {"picture_region", R"({"type":"block","regions":[[0.25,0.2,0.5,0.4]],"marked":"map-marked.png image/png"})"},
      {"picture_region_by_keyboard", "[[0.5,0.45,0.25,0.2]]"},
      {"upload_refused", "true"},
      {"pasted_picture", R"({"progress":true,"name":"pasted.png","mime":"image/png","size":78,"width":16})"},
      {"unread", R"({"marked_in_page":true,"seen_after_agent":true})"},
      {"menu_and_reload", R"({"kept_while_redrawn":true,"draft":"A thought for later","reply_draft":"A reply for later","on":"this page","marks_kept":true,)"
                          R"("marks":["1","2","3","4","5","6"]})"},
      // Open threads by status group: c3 to c6 wait for an agent that is not attached
      // (quiet), c2's answer has been read (open); the resolved thread last.
      {"panel_order", R"(["c3 open","c4 open","c5 open","c6 open","c2 open","c1 resolved"])"},
      {"press_kept_through_a_redraw", R"("resolved")"},
      {"thread_address", R"({"path":"/d/)" + book + R"(","open":["c3"],"mark_in_view":true})"},
      {"another_opened_while_one_starts", R"({"open":["c1"]})"},
      {"another_begun_while_one_starts", R"({"place":"this paragraph","words":"Begun meanwhile.","typing_there":true})"},
      {"closed_while_one_starts_1400", R"({"panel_closed":true,"marked":true})"},
      {"closed_while_one_starts_900", R"({"panel_closed":true,"marked":true})"},
      {"closed_while_one_starts_390", R"({"panel_closed":true,"marked":true})"},
      {"typed_while_a_reply_goes_1400", R"({"sent":1,"kept":"And more."})"},
      {"typed_while_a_reply_goes_900", R"({"sent":1,"kept":"And more."})"},
      {"typed_while_a_reply_goes_390", R"({"sent":1,"kept":"And more."})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
